#include "Editor.h"
#include "StateXml.h"

namespace
{
const juce::Identifier userPresetNameProperty { "userPresetName" };
// Every user preset file's name is the preset's name followed by this.
const juce::String presetFileEnding { ".qbpreset.xml" };
const char* const presetNameField = "presetName";
} // namespace

juce::File QuillobrantineAudioProcessorEditor::presetFolder()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Drennvale Audio")
        .getChildFile ("Quillobrantine")
        .getChildFile ("Presets");
}

void QuillobrantineAudioProcessorEditor::addUserPresetItems()
{
    const auto folder = presetFolder();
    folder.createDirectory();

    userPresetFiles.clearQuick();
    userPresetFiles.addArray (folder.findChildFiles (juce::File::findFiles, false, "*" + presetFileEnding));

    if (userPresetFiles.isEmpty())
        return;

    presetBox.addSeparator();

    for (int k = 0; k < userPresetFiles.size(); ++k)
    {
        // The listing matched the ending, in other letters where the
        // platform's file names ignore case.
        const auto name = userPresetFiles.getReference (k).getFileName().dropLastCharacters (presetFileEnding.length());

        // A nameless file gets no item, but its identifier stays taken so
        // that every identifier still names its place in userPresetFiles.
        if (name.isNotEmpty())
            presetBox.addItem (name, firstUserPresetId + k);
    }
}

void QuillobrantineAudioProcessorEditor::savePreset (const juce::String& typedName)
{
    const auto name = typedName.trim();

    if (name.isEmpty())
        return;

    const auto folder = presetFolder();
    folder.createDirectory();

    auto base = juce::File::createLegalFileName (name);

    if (base.isEmpty())
        base = "My Preset";

    // The name is the file's only key: saving under it again replaces it.
    const auto target = folder.getChildFile (base + presetFileEnding);

    auto state = audioProcessor.apvts.copyState();
    state.setProperty (userPresetNameProperty, name, nullptr);

    if (const auto xml = state.createXml())
    {
        // A host's state restores with its root in any letters, and the tree
        // keeps them; a preset file's root must be exact to load again.
        xml->setTagName (ParamIDs::treeType);
        target.replaceWithText (xml->toString());
    }

    refreshPresetList (name);
}

void QuillobrantineAudioProcessorEditor::loadUserPreset (int itemId)
{
    const auto k = itemId - firstUserPresetId;

    if (k < 0 || k >= userPresetFiles.size())
        return;

    // Preset files come from anywhere: read them as guardedly as a host's state.
    const auto xml = StateXml::parseFile (userPresetFiles.getReference (k));

    // Unlike a host's state, a preset's root name must match exactly.
    if (xml == nullptr || xml->getTagName() != ParamIDs::treeType)
        return;

    StateXml::replaceState (audioProcessor.apvts, *xml);
}

void QuillobrantineAudioProcessorEditor::showSaveDialog()
{
    auto* dialog = new juce::AlertWindow ("Save Quillobrantine Preset", "Enter a name for this preset.", juce::MessageBoxIconType::NoIcon);
    dialog->addTextEditor (presetNameField, "My Preset", "Preset name:", false);
    dialog->addButton ("Save", 1, juce::KeyPress (juce::KeyPress::returnKey));
    dialog->addButton ("Cancel", 0, juce::KeyPress (juce::KeyPress::escapeKey));

    // The dialog ranks its buttons first for the keyboard, so whatever was
    // typed went to "Save". Ranked alike, the field above them comes first:
    // whenever the dialog's window takes the keyboard the field has it, with
    // the offered name selected, so the first key typed replaces the name.
    dialog->getTextEditor (presetNameField)->setExplicitFocusOrder (1);

    // The host may close the editor while the dialog is still open: the
    // answer then has no editor to go to and is dropped.
    juce::Component::SafePointer<QuillobrantineAudioProcessorEditor> editor (this);

    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create ([editor, dialog] (int result)
                                                                  {
                                                                      if (result == 1 && editor != nullptr)
                                                                          editor->savePreset (dialog->getTextEditorContents (presetNameField)); }),
                             true);
}
