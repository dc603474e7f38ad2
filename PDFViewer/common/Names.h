#pragma once
#include <QLatin1StringView>

// The one place for the names the screens share: settings keys, credential keys,
// notification names and the modes of the state object's flow fields. The values are
// the stored and posted spellings; a misspelt constant does not compile.

// Keys of the settings store.
namespace Setting {
inline constexpr QLatin1StringView AUDIO{"AUDIO"};
inline constexpr QLatin1StringView AudioFileType{"AudioFileType"};
inline constexpr QLatin1StringView GettingStarted{"GettingStarted"};
inline constexpr QLatin1StringView GettingStarted_ver3_9{"GettingStarted_ver3.9"};
inline constexpr QLatin1StringView HasLaunchedOnce{"HasLaunchedOnce"};
// Set with HasLaunchedOnce once the iCloud query has really run (homes from before it had only
// HasLaunchedOnce).
inline constexpr QLatin1StringView iCloudQueryRan{"iCloudQueryRan"};
// The iCloud documents already copied into Backup (paths inside the container's Documents):
// each is copied once, so one the user deleted from Backup stays deleted.
inline constexpr QLatin1StringView iCloudCopied{"iCloudCopied"};
inline constexpr QLatin1StringView NewUpadate3_2{"NewUpadate3.2"};
// Written once on first launch, read by nothing today; kept so stored homes stay as they were.
inline constexpr QLatin1StringView NoteCount{"NoteCount"};
inline constexpr QLatin1StringView ORIENTATION{"ORIENTATION"};
inline constexpr QLatin1StringView PDFVIEWER{"PDFVIEWER"};
inline constexpr QLatin1StringView RecentArray{"RecentArray"};
inline constexpr QLatin1StringView Repeat{"Repeat"};
inline constexpr QLatin1StringView Sorting{"Sorting"};
inline constexpr QLatin1StringView StatusBar{"StatusBar"};
inline constexpr QLatin1StringView SugarSyncUserName{"SugarSyncUserName"};
inline constexpr QLatin1StringView TimeStamp{"TimeStamp"};
inline constexpr QLatin1StringView Transition{"Transition"};
inline constexpr QLatin1StringView appSuccess{"appSuccess"};
inline constexpr QLatin1StringView ftpHost{"ftpHost"};
inline constexpr QLatin1StringView ftpHostName{"ftpHostName"};
inline constexpr QLatin1StringView ftpSuccess{"ftpSuccess"};
inline constexpr QLatin1StringView ftpTitle{"ftpTitle"};
inline constexpr QLatin1StringView ftpUserName{"ftpUserName"};
inline constexpr QLatin1StringView shuffle{"shuffle"};
inline constexpr QLatin1StringView slideshowTime{"slideshowTime"};
} // namespace Setting

// Keys of the credential store.
namespace Secret {
inline constexpr QLatin1StringView MainPasscode{"MainPasscode"};
inline constexpr QLatin1StringView SugarSyncPassword{"SugarSyncPassword"};
inline constexpr QLatin1StringView forgetPassword{"forgetPassword"};
inline constexpr QLatin1StringView ftpPassword{"ftpPassword"};
inline constexpr QLatin1StringView privateAccessPassword{"privateAccessPassword"};
} // namespace Secret

// Names posted on the default notification centre.
namespace Notice {
inline constexpr QLatin1StringView ADDFOLDER{"ADDFOLDER"};
inline constexpr QLatin1StringView ADDPASTEFOLDER{"ADDPASTEFOLDER"};
inline constexpr QLatin1StringView ADDZIPFILE{"ADDZIPFILE"};
inline constexpr QLatin1StringView CHANGEVIEW{"CHANGEVIEW"};
inline constexpr QLatin1StringView PASSCODECHANGE{"PASSCODECHANGE"};
inline constexpr QLatin1StringView PASTEDATA{"PASTEDATA"};
inline constexpr QLatin1StringView SAVEPDF{"SAVEPDF"};
inline constexpr QLatin1StringView TextFileName{"TextFileName"};
// The passcode lock came up over the screens, or went away (`MTAppDelegate::isLocked`).
inline constexpr QLatin1StringView LockShown{"PagewickLockShown"};
inline constexpr QLatin1StringView LockHidden{"PagewickLockHidden"};
// Documents from iCloud were copied into Backup.
inline constexpr QLatin1StringView BackupChanged{"PagewickBackupChanged"};
} // namespace Notice

// `MTAppDelegate::FolderType`: what the name prompt asks for.
struct NamePromptMode {
    enum Value : int { TextNote = 0, Rename = 1, NewFolder = 2, Recording = 4, ZipName = 6, FtpFolder = 7 };
};

// `MTAppDelegate::DocumentType`: the kind of the pending paste.
struct PasteKind {
    enum Value : int { Copy = 0, Move = 1 };
};

// `MTAppDelegate::PasteFile`: where the pending paste comes from.
struct PasteSource {
    enum Value : int { LocalPaste = 0, DropboxFile = 1, SugarSyncRootFile = 2, SugarSyncFolderFile = 3 };
};

// `MTAppDelegate::cloundFileType`: what the cloud browsers do.
struct CloudMode {
    enum Value : int { UploadSelection = 1, BrowseAndDownload = 3 };
};
