/*
 * Makes a uniquely named folder in the test's HOME and breaks saves into it in one of four ways,
 * undoing the break on request or at destruction. Where mounting works, a 256 KiB tmpfs is mounted
 * on the folder inside a mount namespace that the process makes once. This gives a real read-only
 * or full file system even under root. Otherwise read-only becomes a permission change and a full
 * disk becomes a file-size limit. apply and remove act only when the applied flag changes, so
 * repeated calls do nothing.
 */
#include "support/SaveFaults.h"

#include "support/TestEnvironment.h"

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

namespace
{
/** Gives the test program a mount namespace of its own, once, so that what it mounts is
    private to it and goes when it ends; false when mounting is not allowed here. */
bool canMountPrivately()
{
    // This is computed once per process: unshare gives the process its own mount table, and making
    // / recursively private keeps later mounts from propagating outside it.
    static const bool allowed = []
    {
        return ::unshare (CLONE_NEWNS) == 0 && ::mount ("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    }();
    return allowed;
}

bool mountTmpfs (const juce::File& folder, const char* size)
{
    const auto options = juce::String ("size=") + size + ",mode=0755";
    return ::mount ("tamberlo-test", folder.getFullPathName().toRawUTF8(), "tmpfs", 0, options.toRawUTF8()) == 0;
}

bool remount (const juce::File& folder, bool readOnly)
{
    return ::mount ("tamberlo-test", folder.getFullPathName().toRawUTF8(), "tmpfs", MS_REMOUNT | (readOnly ? MS_RDONLY : 0), nullptr)
           == 0;
}

/** Writes zeros until the file system refuses more. */
void fillUp (const juce::File& filler)
{
    const int fd = ::open (filler.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);

    if (fd < 0)
        return;

    const std::vector<char> zeros (4096, 0);

    // Each write is 4096 bytes; the loop ends when write returns 0 or -1, which on a full tmpfs is
    // the no-space error.
    while (::write (fd, zeros.data(), zeros.size()) > 0)
    {
    }

    ::close (fd);
}

bool isRoot() { return ::geteuid() == 0; }
} // namespace

struct SaveFault::Impl
{
    Kind kind;
    juce::File folder;
    bool mounted = false;
    bool applied = false;
    rlimit previousLimit {};
    void (*previousHandler) (int) = nullptr;

    juce::File movedFolder() const { return folder.getSiblingFile (folder.getFileName() + "-moved"); }
    juce::File keptArchive() const { return folder.getChildFile ("archive kept aside"); }
    juce::File filler() const { return folder.getChildFile ("filler"); }
    juce::File archive() const { return folder.getChildFile ("Log table data archive.xml"); }
};

SaveFault::SaveFault (Kind kind) : impl (std::make_unique<Impl>())
{
    impl->kind = kind;
    impl->folder = TestEnvironment::getHome().getChildFile ("save-fault-" + juce::Uuid().toString());
    impl->folder.createDirectory();

    // Only these cases need a mount. A full disk always tries one, and a read-only folder tries
    // one only under root, because clearing write permission already stops a non-root test.
    if (kind == Kind::fullFileSystem || (kind == Kind::readOnlyFolder && isRoot()))
        impl->mounted = canMountPrivately() && mountTmpfs (impl->folder, "256k");
}

SaveFault::~SaveFault()
{
    remove();

    // MNT_DETACH unmounts lazily, so the folder is released even while something still holds a
    // file open inside it.
    if (impl->mounted)
        ::umount2 (impl->folder.getFullPathName().toRawUTF8(), MNT_DETACH);

    impl->folder.deleteRecursively();
}

juce::String SaveFault::whyUnavailable() const
{
    // Root is not stopped by a permission change, so without a mount this case is reported rather
    // than tested.
    if (impl->kind == Kind::readOnlyFolder && isRoot() && ! impl->mounted)
        return "running as root without the right to mount, so no folder is read-only";

    return {};
}

juce::File SaveFault::archive() const { return impl->archive(); }

void SaveFault::apply()
{
    if (impl->applied)
        return;

    impl->applied = true;

    switch (impl->kind)
    {
        case Kind::readOnlyFolder:
            if (impl->mounted)
                remount (impl->folder, true);
            else
                impl->folder.setReadOnly (true);
            break;

        case Kind::vanishedFolder:
            impl->folder.moveFileTo (impl->movedFolder());
            break;

        case Kind::fullFileSystem:
            if (impl->mounted)
            {
                // Filling the 256 KiB tmpfs leaves no room for the archive's next write.
                fillUp (impl->filler());
            }
            else
            {
                // A file-size limit below the archive's size: writes fail with EFBIG, and the
                // signal that would end the process is ignored meanwhile.
                ::getrlimit (RLIMIT_FSIZE, &impl->previousLimit);
                // Only the soft limit drops to 256 bytes; the hard limit stays as it was, so
                // remove can raise the soft limit back.
                const rlimit limit { 256, impl->previousLimit.rlim_max };
                impl->previousHandler = ::signal (SIGXFSZ, SIG_IGN);
                ::setrlimit (RLIMIT_FSIZE, &limit);
            }
            break;

        case Kind::archiveIsDirectory:
            // The old archive is moved aside first, and then a non-empty directory takes its name;
            // remove deletes that directory and moves the archive back.
            impl->archive().moveFileTo (impl->keptArchive());
            impl->archive().createDirectory();
            impl->archive().getChildFile ("inside").replaceWithText ("kept");
            break;
    }
}

void SaveFault::remove()
{
    if (! impl->applied)
        return;

    impl->applied = false;

    switch (impl->kind)
    {
        case Kind::readOnlyFolder:
            if (impl->mounted)
                remount (impl->folder, false);
            else
                impl->folder.setReadOnly (false);
            break;

        case Kind::vanishedFolder:
            // Moving the folder back restores it with everything that was written before apply.
            impl->movedFolder().moveFileTo (impl->folder);
            break;

        case Kind::fullFileSystem:
            if (impl->mounted)
            {
                impl->filler().deleteFile();
            }
            else
            {
                ::setrlimit (RLIMIT_FSIZE, &impl->previousLimit);
                ::signal (SIGXFSZ, impl->previousHandler);
            }
            break;

        case Kind::archiveIsDirectory:
            impl->archive().deleteRecursively();
            impl->keptArchive().moveFileTo (impl->archive());
            break;
    }
}

juce::StringArray SaveFault::expectedReasons() const
{
    // Each list holds the alternative reasons the system may give; a read-only folder, for
    // instance, yields the file-system error when mounted and a permission error otherwise.
    switch (impl->kind)
    {
        case Kind::readOnlyFolder:
            return { "Read-only file system", "Permission denied" };
        case Kind::vanishedFolder:
            return { "No such file or directory" };
        case Kind::fullFileSystem:
            return { "No space left on device", "File too large" };
        case Kind::archiveIsDirectory:
            return { "Is a directory", "not a regular file" };
    }

    return {};
}

const char* SaveFault::name (Kind kind)
{
    switch (kind)
    {
        case Kind::readOnlyFolder:
            return "ReadOnlyFolder";
        case Kind::vanishedFolder:
            return "VanishedFolder";
        case Kind::fullFileSystem:
            return "FullFileSystem";
        case Kind::archiveIsDirectory:
            return "ArchiveIsDirectory";
    }

    return "";
}
