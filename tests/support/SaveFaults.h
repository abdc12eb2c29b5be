#pragma once

#include <juce_core/juce_core.h>

#include <memory>

/** A folder whose saves can be made to fail as a user's machine makes them fail, and be
    made to work again.

    The faults work for a test running as root too: where root would pass over missing
    write permission, a read-only or full file system is mounted (in a mount namespace of
    the test's own, so nothing outlives the test program), and where no file system can be
    mounted a full disk is a file-size limit.
*/
class SaveFault final
{
public:
    enum class Kind
    {
        readOnlyFolder,
        vanishedFolder,
        fullFileSystem,
        archiveIsDirectory
    };

    explicit SaveFault (Kind kind);
    ~SaveFault();

    /** Empty when the fault can be made here; otherwise why not. */
    juce::String whyUnavailable() const;

    /** The results archive, in the folder that the fault acts on. */
    juce::File archive() const;

    /** Makes every save of the archive fail from now on. */
    void apply();

    /** Takes the cause away again, as a user would, leaving the old archive in place. */
    void remove();

    /** The texts, one of which the system's reason for the failure holds. */
    juce::StringArray expectedReasons() const;

    static const char* name (Kind kind);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;

    JUCE_DECLARE_NON_COPYABLE (SaveFault)
};
