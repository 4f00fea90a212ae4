#include <gtest/gtest.h>

#include "HostedPlugin.h"

// The SDK's own headers, as a host includes them; their warnings are not ours.
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wshadow")
#include <juce_audio_processors/format_types/VST3_SDK/pluginterfaces/base/ipluginbase.h>
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

#include <dlfcn.h>

#include <vector>

namespace
{
juce::File moduleBinary()
{
    return juce::File (hosted::bundlePath()).getChildFile ("Contents/x86_64-linux/Quillobrantine.so");
}

struct ClassSeen
{
    juce::String category, name, vendor, version, sdkVersion, subCategories;
};

// What a host reads from the module's factory before it creates anything:
// the module loaded with dlopen and entered as the Linux module rules say.
class LoadedModule
{
public:
    LoadedModule()
    {
        handle = dlopen (moduleBinary().getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
            return;

        using EntryFunction = bool (*) (void*);
        using FactoryFunction = Steinberg::IPluginFactory* (*) ();

        auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));
        entered = entry != nullptr && entry (handle);

        if (entered && getFactory != nullptr)
            factory = getFactory();
    }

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

    void* handle = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* factory = nullptr;

    JUCE_DECLARE_NON_COPYABLE (LoadedModule)
};

juce::String fromChars (const char* text)
{
    return juce::String::fromUTF8 (text);
}

TEST (HostedModule, ItsFactoryNamesTheMakerAndOffersTheThreeClasses)
{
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
    ASSERT_EQ (module.factory->queryInterface (Steinberg::IPluginFactory2::iid, reinterpret_cast<void**> (&factory2)), Steinberg::kResultOk);

    std::vector<ClassSeen> classes;

    for (Steinberg::int32 i = 0; i < factory2->countClasses(); ++i)
    {
        Steinberg::PClassInfo2 classInfo;
        ASSERT_EQ (factory2->getClassInfo2 (i, &classInfo), Steinberg::kResultOk);
        classes.push_back ({ fromChars (classInfo.category), fromChars (classInfo.name), fromChars (classInfo.vendor),
                             fromChars (classInfo.version), fromChars (classInfo.sdkVersion), fromChars (classInfo.subCategories) });
    }

    factory2->release();

    const juce::StringArray expectedCategories { "Audio Module Class", "Component Controller Class", "Plugin Compatibility Class" };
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

    EXPECT_EQ (classes[0].subCategories, "Fx");
    EXPECT_EQ (classes[1].subCategories, "Fx");
}

TEST (HostedModule, ExportsTheLinuxEntryPoints)
{
    LoadedModule module;
    ASSERT_NE (module.handle, nullptr) << dlerror();

    for (const auto* symbol : { "GetPluginFactory", "ModuleEntry", "ModuleExit" })
        EXPECT_NE (dlsym (module.handle, symbol), nullptr) << symbol;
}

// Hosts that read the bundle's description instead of loading the module.
TEST (HostedModule, TheBundleCarriesItsModuleInfo)
{
    const auto moduleInfo = juce::File (hosted::bundlePath()).getChildFile ("Contents/Resources/moduleinfo.json");
    ASSERT_TRUE (moduleInfo.existsAsFile());

    const auto text = moduleInfo.loadFileAsString();

    for (const auto* expected : { "\"Vendor\": \"Drennvale Audio\"", "\"Version\": \"2.12.7\"", "\"SDKVersion\": \"VST 3.7.12\"",
                                  "\"Category\": \"Audio Module Class\"", "\"Category\": \"Component Controller Class\"",
                                  "\"Category\": \"Plugin Compatibility Class\"", "\"Fx\"" })
        EXPECT_TRUE (text.contains (expected)) << expected;
}
} // namespace
