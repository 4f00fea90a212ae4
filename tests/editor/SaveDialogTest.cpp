#include "PresetFixture.h"
#include "XErrorHandler.h"

namespace
{
using namespace presets;

struct SaveDialog : PresetFixture
{
    SaveDialog() { ignoreXErrors(); }
};

juce::AlertWindow* openDialog()
{
    auto& modal = *juce::ModalComponentManager::getInstance();
    return modal.getNumModalComponents() == 1 ? dynamic_cast<juce::AlertWindow*> (modal.getModalComponent (0)) : nullptr;
}

juce::StringArray buttonTexts (juce::AlertWindow& dialog)
{
    juce::StringArray texts;

    for (auto* child : dialog.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            texts.add (button->getButtonText());

    return texts;
}

// A key as the window system hands it to the dialog's window.
void press (juce::AlertWindow& dialog, int keyCode)
{
    auto* peer = dialog.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (juce::KeyPress (keyCode));
    deliverPendingMessages();
}

int numberOfPresetFiles()
{
    return PresetFixture::folder().getNumberOfChildFiles (juce::File::findFiles, "*.qbpreset.xml");
}

//==============================================================================
TEST_F (SaveDialog, OpensModalWithANameFieldAndSaveAndCancel)
{
    open();
    Access::savePresetButton (*editor).onClick();

    auto* dialog = openDialog();
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getName(), "Save Quillobrantine Preset");
    EXPECT_TRUE (dialog->isOnDesktop());
    EXPECT_EQ (dialog->getTextEditorContents ("presetName"), "My Preset");
    EXPECT_EQ (dialog->getTextEditor ("presetName")->getPasswordCharacter(), 0);
    EXPECT_EQ (buttonTexts (*dialog), juce::StringArray ("Save", "Cancel"));
    EXPECT_EQ (&dialog->getLookAndFeel(), &juce::LookAndFeel::getDefaultLookAndFeel());
    EXPECT_TRUE (editor->isCurrentlyBlockedByAnotherModalComponent());

    press (*dialog, juce::KeyPress::escapeKey);
}

TEST_F (SaveDialog, ReturnSavesUnderTheTypedNameAndEscapeSavesNothing)
{
    open();

    struct Case
    {
        const char* typed;
        int key;
        const char* savedFile;
    };

    const Case cases[] = {
        { nullptr, juce::KeyPress::returnKey, "My Preset.qbpreset.xml" },
        { "  Late Night ", juce::KeyPress::returnKey, "Late Night.qbpreset.xml" },
        { "Never Kept", juce::KeyPress::escapeKey, nullptr },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.typed == nullptr ? "unchanged text" : c.typed);
        folder().deleteRecursively();
        box().setSelectedId (4, juce::dontSendNotification);

        Access::savePresetButton (*editor).onClick();
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);

        if (c.typed != nullptr)
            dialog->getTextEditor ("presetName")->setText (c.typed);

        press (*dialog, c.key);

        EXPECT_EQ (openDialog(), nullptr) << "the dialog closes";
        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);

        if (c.savedFile != nullptr)
        {
            EXPECT_TRUE (folder().getChildFile (c.savedFile).existsAsFile());
            EXPECT_EQ (numberOfPresetFiles(), 1);
            EXPECT_EQ (box().getText() + ".qbpreset.xml", c.savedFile);
        }
        else
        {
            EXPECT_EQ (numberOfPresetFiles(), 0);
            EXPECT_EQ (box().getSelectedId(), 4);
        }
    }
}

// Most people type the name as soon as the dialog shows, without clicking
// into the field first. The keys must replace the offered name: if they went
// elsewhere, each such save would land on "My Preset" and replace the last.
TEST_F (SaveDialog, KeysTypedAtOnceReplaceTheOfferedName)
{
    open();
    folder().deleteRecursively();

    for (const juce::String typed : { "Bar Preset", "Baz" })
    {
        SCOPED_TRACE (typed);
        Access::savePresetButton (*editor).onClick();
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);

        // The window shows and the event loop runs before the first key. On a
        // display shared with other tests' windows, the window system may
        // have to hand this window the keyboard again.
        deliverPendingMessages();
        auto* peer = dialog->getPeer();

        for (int attempt = 0; attempt < 50 && ! dialog->getTextEditor ("presetName")->hasKeyboardFocus (false); ++attempt)
        {
            peer->grabFocus();
            juce::Thread::sleep (10);
            deliverPendingMessages();
        }

        for (const auto character : typed)
            peer->handleKeyPress (juce::KeyPress ((int) character, {}, character));

        press (*dialog, juce::KeyPress::returnKey);
        EXPECT_EQ (openDialog(), nullptr) << "the dialog closes";
    }

    EXPECT_TRUE (folder().getChildFile ("Bar Preset.qbpreset.xml").existsAsFile());
    EXPECT_TRUE (folder().getChildFile ("Baz.qbpreset.xml").existsAsFile());
    EXPECT_EQ (numberOfPresetFiles(), 2);
    EXPECT_EQ (box().getText(), "Baz");
}

// A host may close the editor's window while the dialog is open; the answer
// then reaches nothing, and the dialog still goes away.
TEST_F (SaveDialog, AnAnswerAfterTheEditorHasGoneIsDropped)
{
    for (const auto key : { juce::KeyPress::returnKey, juce::KeyPress::escapeKey })
    {
        SCOPED_TRACE (key == juce::KeyPress::returnKey ? "Return" : "Escape");
        open();
        folder().deleteRecursively();

        Access::savePresetButton (*editor).onClick();
        auto* dialog = openDialog();
        ASSERT_NE (dialog, nullptr);
        dialog->getTextEditor ("presetName")->setText ("Orphan");

        close();
        ASSERT_EQ (openDialog(), dialog);
        press (*dialog, key);

        EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 0);
        EXPECT_FALSE (folder().exists()) << "nothing is written, not even the folder";
    }
}
} // namespace
