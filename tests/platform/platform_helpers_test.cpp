// The platform helpers of the configuration code: file-error texts, paths, Windows-1252, the
// flush of a folder.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>

#include "platform/encoding.h"
#include "platform/file_error.h"
#include "platform/file_io.h"
#include "platform/number_text.h"
#include "platform/path.h"
#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace {

using platform::FileErrorCause;

// The mapping has many errno values per cause, so the loops stream the errno into each check;
// without it a failure would not say which value broke.
TEST(FileError, ErrnoMapsToTheCauses) {
  EXPECT_EQ(platform::FileErrorCauseFromErrno(ENOENT), FileErrorCause::NotFound);
  // EISDIR counts as a bad path here, although the reader of regular files hands the plain EISDIR
  // back for a folder.
  for (int e : {ENOTDIR, ENAMETOOLONG, EINVAL, ELOOP, EISDIR}) {
    EXPECT_EQ(platform::FileErrorCauseFromErrno(e), FileErrorCause::BadPath) << e;
  }
  for (int e : {EMFILE, ENFILE}) EXPECT_EQ(platform::FileErrorCauseFromErrno(e), FileErrorCause::TooManyOpenFiles);
  for (int e : {EACCES, EPERM, EROFS}) EXPECT_EQ(platform::FileErrorCauseFromErrno(e), FileErrorCause::AccessDenied);
  for (int e : {ETXTBSY, EBUSY}) EXPECT_EQ(platform::FileErrorCauseFromErrno(e), FileErrorCause::SharingViolation);
  for (int e : {ENOLCK, EDEADLK}) EXPECT_EQ(platform::FileErrorCauseFromErrno(e), FileErrorCause::LockingViolation);
  for (int e : {ENOSPC, EDQUOT}) EXPECT_EQ(platform::FileErrorCauseFromErrno(e), FileErrorCause::DiskFull);
  EXPECT_EQ(platform::FileErrorCauseFromErrno(EIO), FileErrorCause::HardwareError);
  // Zero maps to Unknown as well: the mapping has no cause for "no error", so a caller has to test
  // for success before asking for one.
  for (int e : {0, EAGAIN, EFBIG, EXDEV, 9999}) EXPECT_EQ(platform::FileErrorCauseFromErrno(e), FileErrorCause::Unknown);
}

TEST(FileError, DescriptionsNameTheFullPath) {
  const std::string p = "/data/config.cfg";
  EXPECT_EQ(platform::FileErrorDescriptionFromErrno(ENOENT, p), "/data/config.cfg was not found.");
  EXPECT_EQ(platform::FileErrorDescriptionFromErrno(ENOTDIR, p), "/data/config.cfg contains an invalid path.");
  EXPECT_EQ(platform::FileErrorDescriptionFromErrno(EMFILE, p),
            "/data/config.cfg could not be opened because there are too many open files.");
  EXPECT_EQ(platform::FileErrorDescriptionFromErrno(EACCES, p), "Access to /data/config.cfg was denied.");
  EXPECT_EQ(platform::FileErrorDescriptionFromErrno(EBUSY, p),
            "A sharing violation occurred while accessing /data/config.cfg.");
  EXPECT_EQ(platform::FileErrorDescriptionFromErrno(ENOLCK, p),
            "A locking violation occurred while accessing /data/config.cfg.");
  // DirectoryFull is passed as a cause, since none of the errno values checked above maps to it;
  // the other texts are reached through errno.
  EXPECT_EQ(platform::FileErrorDescription(FileErrorCause::DirectoryFull, p),
            "/data/config.cfg could not be created because the directory is full.");
  EXPECT_EQ(platform::FileErrorDescriptionFromErrno(ENOSPC, p), "Disk full while accessing /data/config.cfg.");
  EXPECT_EQ(platform::FileErrorDescriptionFromErrno(EIO, p),
            "A hardware I/O error was reported while accessing /data/config.cfg.");
  EXPECT_EQ(platform::FileErrorDescriptionFromErrno(EXDEV, p),
            "An unknown error occurred while accessing /data/config.cfg.");
  // "%1" in the path itself is not expanded again.
  EXPECT_EQ(platform::FileErrorDescriptionFromErrno(ENOENT, "/x/%1.cfg"), "/x/%1.cfg was not found.");
}

TEST(Path, SplitAtTheLastSlash) {
  std::string directory, name;
  // The directory keeps its closing slash, so directory + name gives the input back. The dot in
  // the folder "b.c" plays no part in the split.
  platform::SplitPath("/a/b.c/config.cfg", directory, name);
  EXPECT_EQ(directory, "/a/b.c/");
  EXPECT_EQ(name, "config.cfg");
  // Both strings still hold the results of the call before, so a split without a slash has to
  // clear the directory rather than leave "/a/b.c/" in it.
  platform::SplitPath("config.cfg", directory, name);
  EXPECT_EQ(directory, "");
  EXPECT_EQ(name, "config.cfg");
  platform::SplitPath("/config", directory, name);
  EXPECT_EQ(directory, "/");
  EXPECT_EQ(name, "config");
  platform::SplitPath("dir/", directory, name);
  EXPECT_EQ(directory, "dir/");
  EXPECT_EQ(name, "");
  // Just the last extension goes: "a.b.cfg" gives "a.b". A name that is all extension, such as
  // ".cfg", becomes empty, and a lone dot at the end is dropped too.
  EXPECT_EQ(platform::RemoveExtension("a.b.cfg"), "a.b");
  EXPECT_EQ(platform::RemoveExtension("config"), "config");
  EXPECT_EQ(platform::RemoveExtension(".cfg"), "");
  EXPECT_EQ(platform::RemoveExtension("config."), "config");
}

TEST(Path, ExistenceAndKinds) {
  kvtest::TempDir dir;
  kvtest::WriteFile(dir / "file", "x");
  // symlink() does not check its target, which makes a link that leads nowhere. Checks that
  // followed it, as stat() does, would report it missing.
  ASSERT_EQ(::symlink("/nonexistent", (dir / "dangling").c_str()), 0);
  EXPECT_TRUE(platform::PathExists(dir / "file"));
  EXPECT_TRUE(platform::PathExists(dir / "dangling"));
  EXPECT_TRUE(platform::PathExists(dir.path()));
  EXPECT_FALSE(platform::PathExists(dir / "missing"));
  // An empty path does not stand for the current folder here, unlike the bare file name passed to
  // SyncFolderOf.
  EXPECT_FALSE(platform::PathExists(""));
  EXPECT_TRUE(platform::IsDirectory(dir.path()));
  EXPECT_FALSE(platform::IsDirectory(dir / "file"));
  EXPECT_TRUE(platform::IsFileOrLink(dir / "file"));
  EXPECT_TRUE(platform::IsFileOrLink(dir / "dangling"));
  EXPECT_FALSE(platform::IsFileOrLink(dir.path()));
  // /dev/null exists but is a device, so existence alone is not enough for IsFileOrLink.
  EXPECT_FALSE(platform::IsFileOrLink("/dev/null"));
}

TEST(FileIo, SyncFolderOfAFilesPath) {
  kvtest::TempDir dir;
  kvtest::WriteFile(dir / "file", "x");
  // Mode 0300 lets its owner write and search the folder but not list it, so an ordinary user
  // cannot open it for reading. Root can, and then the flush simply succeeds; the expected result
  // is 0 either way.
  ASSERT_EQ(::mkdir((dir / "write only").c_str(), 0300), 0);
  const struct {
    std::string path;
    int error;
  } cases[] = {
      {dir / "config.cfg", 0},              // the file need not exist: its folder is flushed
      {dir.path() + "/", 0},
      {"config.cfg", 0},                    // the current folder
      {"/config.cfg", 0},
      {dir / "write only/config.cfg", 0},   // may not be read: cannot be flushed, counts as done
      {dir / "missing/config.cfg", ENOENT},
      {dir / "file/config.cfg", ENOTDIR},
  };
  // The result is 0 or an errno value. A folder that is missing (ENOENT) stays distinct from a
  // file standing where the folder should be (ENOTDIR).
  for (const auto& c : cases) EXPECT_EQ(platform::SyncFolderOf(c.path), c.error) << c.path;
}

TEST(FileIo, OnlyRegularFilesAreReadAsFiles) {
  kvtest::TempDir dir;
  kvtest::WriteFile(dir / "file", "text\n");
  ASSERT_EQ(::symlink((dir / "file").c_str(), (dir / "link").c_str()), 0);
  ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);  // nobody writes to it: an open would wait
  // The kind of file has to be settled before any read: /dev/zero never reaches an end, and the
  // pipe has no writer. A link is judged by the file it leads to.
  const struct {
    std::string path;
    int error;  // 0: read
  } cases[] = {
      {dir / "file", 0},
      {dir / "link", 0},
      {dir / "pipe", platform::kNotARegularFile},
      {"/dev/zero", platform::kNotARegularFile},
      {"/dev/null", platform::kNotARegularFile},
      {dir.path(), EISDIR},
      {dir / "missing", ENOENT},
  };
  for (const auto& c : cases) {
    // The marker text shows that a refused read leaves the caller's string alone, so older content
    // is not lost to a failure.
    std::string content = "untouched";
    int error = 0;
    EXPECT_EQ(platform::ReadRegularFile(c.path, content, error), c.error == 0) << c.path;
    EXPECT_EQ(error, c.error) << c.path;
    EXPECT_EQ(content, c.error == 0 ? "text\n" : "untouched") << c.path;
  }
  // A file larger than the reader takes is refused by its size, before it is read.
  std::string content = "untouched";
  int error = 0;
  // The limit is inclusive: "text\n" is 5 bytes, so a limit of 5 reads it and 4 refuses it.
  EXPECT_TRUE(platform::ReadRegularFile(dir / "file", content, error, 5));
  EXPECT_EQ(content, "text\n");
  EXPECT_FALSE(platform::ReadRegularFile(dir / "file", content, error, 4));
  EXPECT_EQ(error, platform::kTooLargeToRead);
  // The reader's own codes travel in the same int as errno values; DetailedFileErrorDescription is
  // the function that has texts for them.
  EXPECT_EQ(platform::DetailedFileErrorDescription(platform::kNotARegularFile, "/dev/zero"),
            "/dev/zero is no file (a device, a pipe or a socket).");
  EXPECT_EQ(platform::DetailedFileErrorDescription(platform::kTooLargeToRead, "/tmp/huge"),
            "/tmp/huge is too large to be read (larger than any file of its kind).");
}

TEST(Path, FullPath) {
  // The path is resolved as text: "." is dropped and ".." removes the "b" before it, though none
  // of these folders need exist. At the root ".." has nothing to remove, and a closing slash is
  // kept.
  EXPECT_EQ(platform::FullPath("/a/./b/../c"), "/a/c");
  EXPECT_EQ(platform::FullPath("/../x"), "/x");
  EXPECT_EQ(platform::FullPath("//a//b/"), "/a/b/");
  EXPECT_EQ(platform::FullPath(""), "");
  // With a null buffer, glibc's getcwd allocates one of the right size, which the caller must
  // free; the path is copied into a string first.
  char* cwd = ::getcwd(nullptr, 0);
  ASSERT_NE(cwd, nullptr);
  const std::string here = cwd;
  free(cwd);
  // Both sides go through FullPath, so the test holds in whatever folder it is started.
  EXPECT_EQ(platform::FullPath("x.cfg"), platform::FullPath(here + "/x.cfg"));
  EXPECT_EQ(platform::FullPath("x.cfg").front(), '/');
}

TEST(Encoding, Windows1252ToUtf8) {
  EXPECT_EQ(platform::Windows1252ToUtf8("plain"), "plain");
  // Byte 0xFC is also code point U+00FC, whose bits split into the two UTF-8 bytes C3 BC. From
  // 0x80 to 0x9F byte and code point can differ, as the euro sign shows.
  EXPECT_EQ(platform::Windows1252ToUtf8("B\xFC" "ro"), "B\xC3\xBC" "ro");
  EXPECT_EQ(platform::Windows1252ToUtf8("\x80"), "\xE2\x82\xAC");  // euro sign
  EXPECT_EQ(platform::Windows1252ToUtf8("\x99"), "\xE2\x84\xA2");  // trade mark
  EXPECT_EQ(platform::Windows1252ToUtf8("\x9F"), "\xC5\xB8");      // Y diaeresis
  EXPECT_EQ(platform::Windows1252ToUtf8("\x81"), "\xC2\x81");      // unassigned: the C1 control
  // The length is given because a string built from the bare literal would stop at the zero byte
  // and test an empty text.
  EXPECT_EQ(platform::Windows1252ToUtf8(std::string("\0", 1)), std::string("\0", 1));
  EXPECT_EQ(platform::Windows1252ToUtf8("\xA0\xFF"), "\xC2\xA0\xC3\xBF");
}

TEST(Encoding, Utf8ToWindows1252) {
  EXPECT_EQ(platform::Utf8ToWindows1252("B\xC3\xBC" "ro"), "B\xFC" "ro");
  EXPECT_EQ(platform::Utf8ToWindows1252("\xE2\x82\xAC 5"), "\x80 5");
  EXPECT_EQ(platform::Utf8ToWindows1252("\xE2\x80\x93"), "\x96");           // en dash
  EXPECT_EQ(platform::Utf8ToWindows1252("\xE4\xB8\xAD"), "?");              // a CJK character
  EXPECT_EQ(platform::Utf8ToWindows1252("\xF0\x9F\x98\x80!"), "?!");        // an emoji: one '?'
  // Byte 0x80 is taken by the euro sign, so U+0080 has no byte of its own, while U+008D maps back
  // to the unassigned byte 0x8D.
  EXPECT_EQ(platform::Utf8ToWindows1252("\xC2\x80"), "?");                  // U+0080 is not in 1252
  EXPECT_EQ(platform::Utf8ToWindows1252("\xC2\x8D"), "\x8D");               // unassigned byte back
  // The literal is split because a hex escape swallows all hex digits after it, and "a" is one.
  // The C3 at the end starts a sequence that never comes.
  EXPECT_EQ(platform::Utf8ToWindows1252("\xFF" "a\xC3"), "?a?");            // invalid bytes
  // Decoded loosely, these two bytes would give "/" (0x2F). An invalid sequence costs one '?' per
  // byte, a valid character without a match one '?' in all.
  EXPECT_EQ(platform::Utf8ToWindows1252("\xC0\xAF"), "??");                 // overlong
  EXPECT_EQ(platform::Utf8ToWindows1252("\xED\xA0\x80"), "???");            // a surrogate
}

TEST(Encoding, EveryByteSurvivesARoundTrip) {
  std::string all;
  // The counter is an int: an unsigned char would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
  EXPECT_EQ(platform::Utf8ToWindows1252(platform::Windows1252ToUtf8(all)), all);
  for (int b = 0; b < 256; ++b) {
    // The cast keeps bytes from 0x80 up from arriving as negative values where char is signed, and
    // the result has to compare equal to 128 to 255, not to a negative number.
    EXPECT_EQ(platform::CodePointToWindows1252(platform::Windows1252ToCodePoint(static_cast<unsigned char>(b))), b);
  }
}

// A checked conversion refuses instead of writing '?', naming each character once.
TEST(Encoding, CheckedConversionNamesWhatDoesNotFit) {
  std::string out = "unchanged";
  std::string refused;
  EXPECT_TRUE(platform::Utf8ToWindows1252Checked("R\xC3\xB6ntgen \xE2\x82\xAC", out, refused));
  EXPECT_EQ(out, "R\xF6ntgen \x80");
  const struct {
    std::string utf8;
    std::string refused;
  } cases[] = {
      {"\xCE\xA9 and \xCE\xA9", "'\xCE\xA9' (U+03A9)"},                                   // once only
      {"a\xE4\xB8\xAD\xF0\x9F\x98\x80", "'\xE4\xB8\xAD' (U+4E2D), '\xF0\x9F\x98\x80' (U+1F600)"},
      {"\xC2\x80", "'\xC2\x80' (U+0080)"},
      {"x\xFFy", "the byte 0xFF (not UTF-8)"},
  };
  // The refused string is reused from case to case, so each call must replace the list, not append
  // to it. The output must survive a refusal unchanged.
  for (const auto& c : cases) {
    out = "unchanged";
    EXPECT_FALSE(platform::Utf8ToWindows1252Checked(c.utf8, out, refused)) << c.utf8;
    EXPECT_EQ(refused, c.refused);
    EXPECT_EQ(out, "unchanged");
  }
}

TEST(Encoding, UpperCaseAndCaseInsensitiveComparison) {
  EXPECT_EQ(platform::UpperCaseWindows1252("logo-1_a"), "LOGO-1_A");
  // Subtracting 0x20 works for 0xE4 to 0xC4 but not throughout: 0xFF would become 0xDF, the sharp
  // s, where its capital is 0x9F, and 0x9A pairs with 0x8A. The sharp s itself stays as it is.
  EXPECT_EQ(platform::UpperCaseWindows1252("\xe4\xf6\xfc\x9a\xff\xdf"), "\xc4\xd6\xdc\x8a\x9f\xdf");
  EXPECT_TRUE(platform::EqualIgnoringCaseWindows1252("a4 r\xf6ntgen", "A4 R\xD6NTGEN"));
  // Blanks count in this comparison, whereas the number readers skip them around a number.
  EXPECT_FALSE(platform::EqualIgnoringCaseWindows1252("A4", "A4 "));
}

// The number readers of the windows' fields, which the command line shares.
TEST(NumberText, IntegersAndNumbersAsTheFieldsTakeThem) {
  // Blanks around the number are taken, a blank after the sign is not. 2147483648 is one above
  // INT_MAX and is refused rather than clamped, while INT_MIN still fits.
  const struct {
    const char* text;
    bool ok;
    int value;
  } integers[] = {{"104", true, 104},   {" -5\t", true, -5}, {"+7", true, 7},        {"", false, 0},
                  {"12a", false, 0},    {"1.5", false, 0},   {"2147483648", false, 0}, {"- 1", false, 0},
                  {"-2147483648", true, INT_MIN}};
  for (const auto& c : integers) {
    // The 99 is a marker: a refused text must leave the caller's value as it was.
    int value = 99;
    EXPECT_EQ(platform::ParseIntText(c.text, value), c.ok) << c.text;
    EXPECT_EQ(value, c.ok ? c.value : 99) << c.text;
  }
  // A decimal comma is refused, as are "inf", which strtod would accept, and 1e999, which is
  // beyond the range of a double.
  const struct {
    const char* text;
    bool ok;
    double value;
  } reals[] = {{"14.17", true, 14.17}, {" .5 ", true, 0.5}, {"-1e2", true, -100.0}, {"14,17", false, 0},
               {"inf", false, 0},      {"1e999", false, 0}, {"", false, 0}};
  for (const auto& c : reals) {
    double value = 99;
    EXPECT_EQ(platform::ParseRealText(c.text, value), c.ok) << c.text;
    // EXPECT_DOUBLE_EQ allows a difference of a few units in the last place, so the check does not
    // hang on the exact rounding of 14.17.
    EXPECT_DOUBLE_EQ(value, c.ok ? c.value : 99) << c.text;
  }
}

}  // namespace
