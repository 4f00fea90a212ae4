/*
 * Tests the built VST 3 module the way a Linux host meets it. The module is loaded with dlopen and
 * entered through its entry function, then its factory is read for vendor and class information.
 * Its dynamic symbol table is parsed straight from the ELF file to check that only the three entry
 * points are exported, and the bundle's moduleinfo.json is searched for the same details.
 * LoadedModule owns the library handle and the factory pointer for one test and undoes them in
 * reverse order when destroyed. exportedSymbols reads the file on its own, apart from the loader.
 */
#include <gtest/gtest.h>

#include "HostedPlugin.h"

// The SDK's own headers, as a host includes them; their warnings are not ours.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <dlfcn.h>
#include <elf.h>

#include <cstring>
#include <vector>

namespace
{
// Path of the shared object inside the bundle; both the loader and the ELF reader use it, so they
// examine the same file.
juce::File moduleBinary()
{
    return juce::File (hosted::bundlePath()).getChildFile ("Contents/x86_64-linux/Quillobrantine.so");
}

// One class's PClassInfo2 fields, copied into juce::String so they can be compared after the
// factory interface has been released.
struct ClassSeen
{
    juce::String category, name, vendor, version, sdkVersion, subCategories;
};

// What a host reads from the module's factory before it creates anything:
// the module loaded with dlopen and entered as the Linux module rules say.
class LoadedModule
{
public:
    // Each step runs only if the one before it succeeded, so a failure leaves handle, entered or
    // factory at its null or false default for the test to assert on. The factory is fetched only
    // after ModuleEntry has returned true.
    LoadedModule()
    {
        handle = dlopen (moduleBinary().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        using EntryFunction = bool (*) (void*);
        using FactoryFunction = Steinberg::IPluginFactory* (*) ();

        auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));
        // ModuleEntry receives the dlopen handle and must return true; entered records this so the
        // destructor calls ModuleExit only for a module that was entered.
        entered = entry != nullptr && entry (handle);

        if (entered && getFactory != nullptr)
            factory = getFactory();
    }

    // Teardown reverses construction. The factory reference is released while the module is still
    // entered, and ModuleExit runs before dlclose, because both the factory object and the exit
    // function live in the loaded code.
    ~LoadedModule()
    {
        if (factory != nullptr)
            factory->release();

        if (entered)
            if (auto exit = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exit();

        if (handle != nullptr)
            dlclose (handle);
    }

    // Public so the tests can assert on each stage: handle is null if dlopen failed, and factory
    // is null if entry failed or GetPluginFactory was missing.
    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;

    JUCE_DECLARE_NON_COPYABLE (LoadedModule)
};

// The names the module's dynamic symbol table defines for other modules to
// bind to, read from the file as the dynamic linker sees it.
juce::StringArray exportedSymbols (const juce::File& binary)
{
    // The whole file is read into memory; a file shorter than an ELF64 header yields an empty
    // list, which fails the export test.
    juce::MemoryBlock image;

    if (! binary.loadFileAsData (image) || image.getSize() < sizeof (Elf64_Ehdr))
        return {};

    const auto* bytes = static_cast<const char*> (image.getData());
    // Checks that [offset, offset + size) lies inside the image. It is written as a subtraction so
    // that offset plus size cannot wrap: an image of 1000 bytes with offset 900 and size 200 gives
    // 200 <= 100, which is false.
    const auto within = [&] (juce::uint64 offset, juce::uint64 size)
    { return offset <= image.getSize() && size <= image.getSize() - offset; };

    Elf64_Ehdr header;
    // Copied out with memcpy rather than cast, since the loaded bytes carry no alignment guarantee
    // for the struct.
    std::memcpy (&header, bytes, sizeof (header));

    // Only 64-bit ELF files are read, and only if their section header entries match Elf64_Shdr
    // and the whole section table lies inside the image; anything else returns no names.
    if (std::memcmp (header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64
        || header.e_shentsize != sizeof (Elf64_Shdr) || ! within (header.e_shoff, (juce::uint64) header.e_shnum * sizeof (Elf64_Shdr)))
        return {};

    // Copies section header number index from the table at e_shoff; callers keep index below
    // e_shnum, which the check above bounds inside the image.
    const auto sectionAt = [&] (size_t index)
    {
        Elf64_Shdr section;
        std::memcpy (&section, bytes + header.e_shoff + index * sizeof (Elf64_Shdr), sizeof (section));
        return section;
    };

    juce::StringArray names;

    for (size_t i = 0; i < header.e_shnum; ++i)
    {
        const auto symbols = sectionAt (i);

        // Only the dynamic symbol table counts, since that is what the dynamic linker binds
        // against. sh_link names its string table and is checked to be a real section index before
        // that section is read.
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= header.e_shnum || ! within (symbols.sh_offset, symbols.sh_size))
            continue;

        const auto strings = sectionAt (symbols.sh_link);

        if (! within (strings.sh_offset, strings.sh_size))
            continue;

        // Walks whole Elf64_Sym entries only, so a trailing partial entry is ignored; entry 0 of
        // the table is the undefined null symbol and is skipped below.
        for (juce::uint64 offset = 0; offset + sizeof (Elf64_Sym) <= symbols.sh_size; offset += sizeof (Elf64_Sym))
        {
            Elf64_Sym symbol;
            std::memcpy (&symbol, bytes + symbols.sh_offset + offset, sizeof (symbol));

            // Imports are undefined here; local symbols bind to nothing outside.
            if (symbol.st_shndx == SHN_UNDEF || ELF64_ST_BIND (symbol.st_info) == STB_LOCAL || symbol.st_name >= strings.sh_size)
                continue;

            // st_name was checked to lie inside the string table, and strnlen stops at the table's
            // end, so a name without a terminator is cut there.
            const auto* name = bytes + strings.sh_offset + symbol.st_name;
            names.add (juce::String::fromUTF8 (name, (int) strnlen (name, (size_t) (strings.sh_size - symbol.st_name))));
        }
    }

    return names;
}

// Converts the SDK's fixed char arrays, read up to their terminator, to juce::String for
// comparison.
juce::String fromChars (const char* text)
{
    return juce::String::fromUTF8 (text);
}

TEST (HostedModule, ItsFactoryNamesTheMakerAndOffersTheThreeClasses)
{
    // The three ASSERTs stop the test at the first stage that failed; dlerror supplies the
    // loader's message when dlopen returned null.
    LoadedModule module;
    ASSERT_NE (module.handle, nullptr) << dlerror();
    ASSERT_TRUE (module.entered);
    ASSERT_NE (module.factory, nullptr);

    Steinberg::PFactoryInfo info;
    ASSERT_EQ (module.factory->getFactoryInfo (&info), Steinberg::kResultOk);
    EXPECT_EQ (fromChars (info.vendor), "Drennvale Audio");
    EXPECT_EQ (fromChars (info.url), "");
    EXPECT_EQ (fromChars (info.email), "");

    Steinberg::IPluginFactory2* factory2 = nullptr;
    // queryInterface hands back a second interface with its own reference. That reference is
    // released once the classes are read, separately from the factory that LoadedModule releases.
    ASSERT_EQ (module.factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)), Steinberg::kResultOk);

    std::vector<ClassSeen> classes;

    // Each class's info is copied into ClassSeen before factory2 is released.
    for (Steinberg::int32 i = 0; i < factory2->countClasses(); ++i)
    {
        Steinberg::PClassInfo2 classInfo;
        ASSERT_EQ (factory2->getClassInfo2 (i, &classInfo), Steinberg::kResultOk);
        classes.push_back ({ fromChars (classInfo.category), fromChars (classInfo.name), fromChars (classInfo.vendor),
                             fromChars (classInfo.version), fromChars (classInfo.sdkVersion), fromChars (classInfo.subCategories) });
    }

    factory2->release();

    const juce::StringArray expectedCategories { "Audio Module Class", "Component Controller Class", "Plugin Compatibility Class" };
    // Order matters: the factory must list the processor, controller and compatibility classes in
    // that order, each with the same name, vendor, version and SDK version.
    ASSERT_EQ (classes.size(), 3u);

    for (size_t i = 0; i < classes.size(); ++i)
    {
        SCOPED_TRACE (expectedCategories[(int) i]);
        const auto& seen = classes[i];
        EXPECT_EQ (seen.category, expectedCategories[(int) i]);
        EXPECT_EQ (seen.name, "Quillobrantine");
        EXPECT_EQ (seen.vendor, "Drennvale Audio");
        EXPECT_EQ (seen.version, "2.12.7");
        EXPECT_EQ (seen.sdkVersion, "VST 3.7.12");
    }

    // Only the first two classes are checked for the Fx subcategory; the compatibility class's
    // subcategories are not checked.
    EXPECT_EQ (classes[0].subCategories, "Fx");
    EXPECT_EQ (classes[1].subCategories, "Fx");
}

// A host that loads plug-ins with global binding would bind other modules'
// references to anything more this one exports.
TEST (HostedModule, ExportsTheLinuxEntryPointsAndNothingElse)
{
    LoadedModule module;
    ASSERT_NE (module.handle, nullptr) << dlerror();

    for (const auto* symbol : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (module.handle, symbol), nullptr) << symbol;

    // The loader alone cannot show extra exports, so the file's dynamic symbol table is read as
    // well. The case-sensitive sort puts the names in the order of the expected string.
    auto exported = exportedSymbols (moduleBinary());
    exported.sort (false);
    EXPECT_EQ (exported.joinIntoString (" "), juce::String ("GetPluginFactory ModuleEntry ModuleExit"));
}

// Hosts that read the bundle's description instead of loading the module.
TEST (HostedModule, TheBundleCarriesItsModuleInfo)
{
    // The file is searched as plain text: each fragment, key spacing included, must appear
    // somewhere, without parsing the JSON or tying a value to a particular class.
    const auto moduleInfo = juce::File (hosted::bundlePath()).getChildFile ("Contents/Resources/moduleinfo.json");
    ASSERT_TRUE (moduleInfo.existsAsFile());

    const auto text = moduleInfo.loadFileAsString();

    for (const auto* expected : { "\"Vendor\": \"Drennvale Audio\"", "\"Version\": \"2.12.7\"", "\"SDKVersion\": \"VST 3.7.12\"",
                                  "\"Category\": \"Audio Module Class\"", "\"Category\": \"Component Controller Class\"",
                                  "\"Category\": \"Plugin Compatibility Class\"", "\"Fx\"" })
        EXPECT_TRUE (text.contains (expected)) << expected;
}
} // namespace
