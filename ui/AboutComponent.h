#pragma once

#include "core/DeferredCall.h"
#include "ui/DesktopLink.h"
#include "ui/PublishedVersionFetch.h"

#include <juce_gui_basics/juce_gui_basics.h>

/** The content of the "About" tab: the program's version with a button that checks the
    maker's site for a newer one, the credits and the disclaimer, and a link to the site. */
class AboutComponent final : public juce::Component
{
public:
    /** The host of the maker's web site. */
    static constexpr const char* websiteHost = "www.corvane-audio.com";

    /** The address of the maker's web site: the link's target and where the version
        check asks. */
    static juce::String getWebsiteAddress();

    /** The version check asks the site at versionSiteAddress (scheme and host). */
    explicit AboutComponent (const juce::String& versionSiteAddress = getWebsiteAddress());
    ~AboutComponent() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Fills the text area with the credits and the disclaimer, shown from the top. */
    void showCredits();

    /** Starts comparing the running version with the one that the site publishes; the
        outcome is told in a message box once the site has answered or the check has given
        up. The window keeps answering meanwhile, and the button stays disabled: a check
        already under way is not started again. */
    void checkForNewVersion();

private:
    juce::Label versionLabel;
    juce::TextEditor txtEditor { "txtEditor" };
    DesktopLink websiteLink { websiteHost, juce::URL (getWebsiteAddress()) };
    juce::TextButton checkVersionButton;

    void showVersionCheckOutcome (const juce::String& reply);

    DeferredCall creditsDelay { [this]
                                { showCredits(); } };

    // Last, so that a check under way is given up before anything it reports to is gone.
    PublishedVersionFetch versionFetch;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutComponent)
};
