// The archive reader over archives made at test time: by Info-ZIP's zip with a password, as a
// Sendrixor's archives are made, and byte by byte for names, extra fields, attributes and damage no
// zip tool writes.
#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "EncodeEnvironment.h"
#include "HandMadeZip.h"
#include "ILogInterface.h"
#include "TempFolder.h"
#include "UmaskScope.h"
#include "ZipArchive.h"
#include "ZipTool.h"

namespace
{
namespace fs = std::filesystem;
using testsupport::UmaskScope;
using ziptest::HandEntry;
using Zolvane::ZipArchive;

// MS-DOS "directory" bit in the low byte of an entry's external attributes. Combined with
// cMadeByDos, it marks a folder entry even when the name has no trailing slash.
constexpr std::uint32_t cDosFolder = 0x10;
// "Version made by" value whose high byte 0 names MS-DOS as the host. The "no Unix mode" and
// "MS-DOS folder" cases show that no Unix mode is then taken from the high 16 bits.
constexpr std::uint16_t cMadeByDos = 0x0014;

QString Q(fs::path const& path)
{
    // fromStdString reads the native narrow bytes as UTF-8, so folders with accented names come
    // back as the same QString.
    return QString::fromStdString(path.string());
}

// Decomposed, as names come out of the reader and onto the disk.
QString Decomposed(char const* utf8)
{
    // For example, "Caf\xC3\xA9" becomes "Cafe" followed by a combining acute accent, which is the
    // form the expectations compare against.
    return QString::fromUtf8(utf8).normalized(QString::NormalizationForm_D);
}

std::string Text(std::size_t size)
{
    // Deterministic and compressible. Line i carries i*7919 % 1000 (e.g. 919 for i=1, 838 for
    // i=2), so lines differ without any randomness between runs.
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += "*PPD option " + std::to_string(i * 7919 % 1000) + ": \"value\"\n";
    // The last line is cut so the result is exactly size bytes long; size 0 never enters the loop
    // and gives "".
    text.resize(size);
    return text;
}

std::string RandomBytes(std::size_t size)
{
    // Seeded with the size, so a given size always yields the same bytes. Unlike Text, the result
    // barely compresses.
    std::mt19937 engine(static_cast<unsigned>(size));
    std::string bytes(size, '\0');
    for (char& byte : bytes)
        byte = static_cast<char>(engine());
    return bytes;
}

// Valid deflate data for the text, then a block of the reserved type: inflating fails after the text.
std::string DeflatedThenBroken(std::string const& text)
{
    // Z_FULL_FLUSH leaves the stream unfinished and byte-aligned, so the appended bytes are read
    // as the header of the next block.
    return ziptest::Deflated(text, Z_FULL_FLUSH) + "\xFF\xFF\xFF\xFF";
}

// Everything below the folder, "/"-separated and relative, folders ending in "/".
std::set<std::string> Tree(fs::path const& root)
{
    std::set<std::string> items;
    // A destination removed by the code under test gives the empty set, so such tests compare with
    // {}.
    if (!fs::exists(root))
        return items;
    for (auto const& item : fs::recursive_directory_iterator(root))
        items.insert(fs::relative(item.path(), root).string() + (item.is_directory() ? "/" : ""));
    return items;
}

unsigned ModeOf(fs::path const& path)
{
    // If stat fails, info stays zeroed and 0 is returned, so a missing item shows up as mode 0
    // rather than an error.
    struct stat info = {};
    stat(path.c_str(), &info);
    // Keeps the permission, set-id and sticky bits and drops the file-type bits, so a regular 0644
    // file gives 0644.
    return info.st_mode & 07777;
}

// Collects each message as "location: message", e.g. "OpenArchive: Can't open zip archive:
// <path>". Tests create one just before the calls whose messages they check and compare fHeard
// exactly or by contains.
class RecordingLogger : public Zolvane::ILogInterface
{
public:
    RecordingLogger() : ILogInterface(true) {}
    void Write(Severity, QString const& message, QString const& location) override
    {
        fHeard.append(location + ": " + message);
    }
    QStringList fHeard;
};

// Sets the reader's Japanese-environment flag for the scope and restores the earlier value in the
// destructor, so a case that sets it does not change how later cases decode names.
class JapaneseEnvironmentScope
{
public:
    explicit JapaneseEnvironmentScope(bool japanese)
        : fPrevious(Zolvane::EncodeEnvironment::runningInJapaneseEnvironment())
    {
        Zolvane::EncodeEnvironment::setRunningInJapaneseEnvironment(japanese);
    }
    ~JapaneseEnvironmentScope() { Zolvane::EncodeEnvironment::setRunningInJapaneseEnvironment(fPrevious); }

private:
    bool fPrevious;
};

// Layout under one temp folder: archives in fTemp/archives, extraction into fTemp/work/out. Tests
// can therefore check that nothing appears in work apart from out.
class ZipArchiveTest : public ::testing::Test
{
protected:
    // Creates work and out together, so every test can extract at once without making the
    // destination itself.
    void SetUp() override { fs::create_directories(Destination()); }

    // Archives live apart from the extraction, so that nothing but the destination is expected
    // beside it.
    fs::path ArchivePath(std::string const& name) const { return fTemp / "archives" / name; }
    // Holds only "out" unless an entry escapes the destination; the outside-path test expects
    // Tree(Work()) to be exactly {"out/"}.
    fs::path Work() const { return fTemp / "work"; }
    fs::path Destination() const { return Work() / "out"; }

    // Each call with the default name overwrites the same hand.zip. The cap test builds its
    // expected message from ArchivePath("hand.zip").
    fs::path WriteArchive(std::vector<HandEntry> const& entries, std::string const& name = "hand.zip")
    {
        fs::path const path = ArchivePath(name);
        ziptest::WriteFile(path, ziptest::ZipOf(entries));
        return path;
    }

    // Returns the zip tool's exit status; callers ASSERT 0 before reading the archive.
    int MakeWithZip(fs::path const& source, std::string const& name, std::string const& password,
                    std::vector<std::string> const& items, std::vector<std::string> const& options = {})
    {
        // The archives folder may not exist yet when zip is the first to write there.
        fs::create_directories(ArchivePath(name).parent_path());
        return ziptest::Zip(source, ArchivePath(name), password, items, options);
    }

    // Makes a fresh destination.
    void ClearDestination()
    {
        // Removing all of work, not just out, also drops anything a previous case wrote beside
        // out, so each case starts from an empty out in an otherwise empty work.
        fs::remove_all(Work());
        fs::create_directories(Destination());
    }

    testsupport::TempFolder fTemp;
};

TEST_F(ZipArchiveTest, ExtractsAnArchiveMadeByZipIntoTheSameTree)
{
    fs::path const source = fTemp / "source";
    // Covers nested folders, a large compressible text, incompressible bytes, an empty file and a
    // precomposed accent in a name.
    std::map<std::string, std::string> const files = {
        {"Project/Project.prefs", "#BEGINPREFS\n#BEGINDICT\n/Name (Sendrixor)\n#ENDDICT\n#ENDPREFS\n"},
        {"PrinterFiles/printer.ppd", Text(60000)},
        {"PrinterFiles/Fonts/random.bin", RandomBytes(10000)},
        {"PrinterFiles/empty.txt", ""},
        {"PrinterFiles/Caf\xC3\xA9.txt", "accent in the name"},
    };
    for (auto const& [name, content] : files)
        ziptest::WriteFile(source / name, content);
    // Items are relative to source, so stored names begin with "Project/" and "PrinterFiles/". zip
    // also stores the folders as entries, which the expected set below includes.
    ASSERT_EQ(0, MakeWithZip(source, "made.zip", "secret", {"Project", "PrinterFiles"}));

    ZipArchive archive(Q(ArchivePath("made.zip")));
    // Returns the entry count and places the walk on the first entry.
    int const count = archive.StartIterate();
    QStringList names;
    for (; !archive.AtEnd(); archive.Next())
    {
        // The index counts entries already visited: 0 for the first, and so on.
        EXPECT_EQ(names.size(), archive.GetCurrentIndex());
        names.append(archive.GetCurrentFileName());
        EXPECT_TRUE(archive.ExtractCurrentFile(Q(Destination()), "secret", 0))
            << archive.GetLastError().toStdString();
    }
    // Once the walk is at its end, a further Next returns false.
    EXPECT_FALSE(archive.Next());
    EXPECT_EQ(count, names.size());
    EXPECT_EQ(names, archive.GetFileList());

    std::set<std::string> expected = {"Project/", "PrinterFiles/", "PrinterFiles/Fonts/"};
    for (auto const& [name, content] : files)
    {
        // The reader reports, and writes, the decomposed form, so "Caf\xC3\xA9.txt" is expected on
        // disk as "Cafe" plus a combining accent.
        std::string const onDisk = Decomposed(name.c_str()).toStdString();
        expected.insert(onDisk);
        EXPECT_EQ(content, ziptest::ReadFile(Destination() / onDisk)) << name;
    }
    EXPECT_EQ(expected, Tree(Destination()));
    // Folder entries are listed with a trailing "/", just as Tree marks folders, so the names from
    // the walk equal the tree on disk.
    std::set<std::string> const listed = [&]
    {
        std::set<std::string> set;
        for (QString const& name : names)
            set.insert(name.toStdString());
        return set;
    }();
    EXPECT_EQ(expected, listed);

    // ExtractToMemory looks up the entry whose whole name matches the pattern and returns its
    // content.
    EXPECT_EQ(QByteArray::fromStdString(files.at("Project/Project.prefs")),
              archive.ExtractToMemory(QRegularExpression("Project/Project\\.prefs"), "secret"));
    EXPECT_EQ(QByteArray::fromStdString(files.at("PrinterFiles/printer.ppd")),
              archive.ExtractToMemory(QRegularExpression(".*\\.ppd"), "secret"));
    // The whole name must match.
    EXPECT_TRUE(archive.ExtractToMemory(QRegularExpression("Project"), "secret").isEmpty());
    // A pattern that misses one character at each end matches only part of the name, so it gives
    // an empty array.
    EXPECT_TRUE(archive.ExtractToMemory(QRegularExpression("rinterFiles/printer.pp"), "secret").isEmpty());
}

// zip writes the sizes in a zip64 record when told to (-fz), or when it cannot know them; the
// directory's 32-bit fields then hold all ones.
TEST_F(ZipArchiveTest, ReadsZip64ArchivesAsZipMakesThem)
{
    fs::path const source = fTemp / "source";
    std::map<std::string, std::string> const files = {
        {"Project/Project.prefs", Text(3000)},
        {"PrinterFiles/random.bin", RandomBytes(5000)},
        {"PrinterFiles/empty.txt", ""},
    };
    for (auto const& [name, content] : files)
        ziptest::WriteFile(source / name, content);
    // Covers both a plain and an encrypted zip64 archive, named "zip64.zip" and "zip64secret.zip";
    // the destination is cleared between the two.
    for (std::string const password : {"", "secret"})
    {
        SCOPED_TRACE(password);
        ClearDestination();
        std::string const name = "zip64" + password + ".zip";
        ASSERT_EQ(0, MakeWithZip(source, name, password, {"Project", "PrinterFiles"}, {"-fz"}));
        ZipArchive archive(Q(ArchivePath(name)));
        for (archive.StartIterate(); !archive.AtEnd(); archive.Next())
        {
            std::string const entry = archive.GetCurrentFileName().toStdString();
            SCOPED_TRACE(entry);
            EXPECT_TRUE(archive.ExtractCurrentFile(Q(Destination()), QString::fromStdString(password), 0))
                << archive.GetLastError().toStdString();
            // Folder entries are not in files, so only file entries are compared in memory.
            if (files.count(entry) != 0)
            {
                EXPECT_TRUE(QByteArray::fromStdString(files.at(entry)) ==
                            archive.ExtractCurrentToMemory(QString::fromStdString(password)));
            }
        }
        for (auto const& [file, content] : files)
            EXPECT_TRUE(content == ziptest::ReadFile(Destination() / file)) << file;
    }

    // A size of all ones without its value in a zip64 record is no size: nothing is extracted.
    auto const zip64 = [](std::string const& values)
    { return std::string("\x01\x00", 2) + char(values.size()) + '\0' + values; };
    // The 8-byte value given in the zip64 record for a size field set to all ones. The "short
    // record" case keeps only 4 of these bytes, too few to hold it.
    std::string const size8("\x05\0\0\0\0\0\0\0", 8);
    ClearDestination();
    // Four entries, all with a 32-bit size of all ones: stored with a full record, deflated with a
    // full record, no record, and a truncated record.
    ZipArchive archive(Q(WriteArchive({
        HandEntry("read.txt", "hello").DeclaredSize(0xFFFFFFFFu).Extra(zip64(size8)),
        HandEntry("deflated.txt", "hello").Deflate().DeclaredSize(0xFFFFFFFFu).Extra(zip64(size8)),
        HandEntry("no record.txt", "hello").DeclaredSize(0xFFFFFFFFu),
        HandEntry("short record.txt", "hello").DeclaredSize(0xFFFFFFFFu).Extra(zip64(size8.substr(0, 4))),
    })));
    std::vector<bool> extracted;
    for (archive.StartIterate(); !archive.AtEnd(); archive.Next())
        extracted.push_back(archive.ExtractCurrentFile(Q(Destination()), "", 0));
    // Only the two entries whose record supplies the size are extracted; the other two fail and
    // leave nothing on disk.
    EXPECT_EQ(extracted, (std::vector<bool>{true, true, false, false}));
    EXPECT_EQ(Tree(Destination()), (std::set<std::string>{"read.txt", "deflated.txt"}));
    EXPECT_EQ("hello", ziptest::ReadFile(Destination() / "deflated.txt"));
}

TEST_F(ZipArchiveTest, ReadsEntriesWithoutEncryptionWhetherOrNotAPasswordIsGiven)
{
    fs::path const source = fTemp / "source";
    std::string const content = Text(9000);
    ziptest::WriteFile(source / "plain.txt", content);
    // The archive is made with an empty password, so the entry is not encrypted.
    ASSERT_EQ(0, MakeWithZip(source, "plain.zip", "", {"plain.txt"}));
    // A password given for an unencrypted entry is ignored, both for memory and for folder
    // extraction.
    for (QString const password : {"", "secret"})
    {
        SCOPED_TRACE(password.toStdString());
        ClearDestination();
        ZipArchive archive(Q(ArchivePath("plain.zip")));
        ASSERT_EQ(1, archive.StartIterate());
        EXPECT_EQ(QByteArray::fromStdString(content), archive.ExtractCurrentToMemory(password));
        EXPECT_TRUE(archive.ExtractCurrentFile(Q(Destination()), password, 0));
        EXPECT_EQ(content, ziptest::ReadFile(Destination() / "plain.txt"));
    }
}

TEST_F(ZipArchiveTest, WrongOrMissingPasswordExtractsNothing)
{
    fs::path const source = fTemp / "source";
    ziptest::WriteFile(source / "deflated.txt", Text(20000));
    ziptest::WriteFile(source / "stored.bin", RandomBytes(3000));
    // Two encrypted entries: a text that deflates well and random bytes that barely compress.
    ASSERT_EQ(0, MakeWithZip(source, "locked.zip", "secret", {"deflated.txt", "stored.bin"}));
    ZipArchive archive(Q(ArchivePath("locked.zip")));
    for (archive.StartIterate(); !archive.AtEnd(); archive.Next())
    {
        std::string const name = archive.GetCurrentFileName().toStdString();
        // A wrong password passes the check byte once in 256 times; reading then fails instead.
        for (QString const password : {"", "wrong", "Secret", "secret "})
        {
            SCOPED_TRACE(name + " with " + password.toStdString());
            EXPECT_FALSE(archive.ExtractCurrentFile(Q(Destination()), password, 0));
            // The message for the empty password is fixed. A wrong password may fail at the check
            // byte or later while reading, so for those only the failure is checked.
            if (password.isEmpty())
            {
                // The archive path appears twice (%2) and in native separators; the entry name
                // appears as stored.
                EXPECT_EQ(QString("Can't read file %1 from %2. %2 is probably corrupt.")
                              .arg(QString::fromStdString(name),
                                   QDir::toNativeSeparators(Q(ArchivePath("locked.zip")))),
                          archive.GetLastError());
            }
            EXPECT_TRUE(archive.ExtractCurrentToMemory(password).isEmpty());
            // A failed extraction leaves no partial file behind.
            EXPECT_FALSE(fs::exists(Destination() / name));
        }
        // The right password then succeeds on the same entry, so the failures did not move or
        // break the walk.
        EXPECT_TRUE(archive.ExtractCurrentFile(Q(Destination()), "secret", 0));
    }
    EXPECT_EQ(std::set<std::string>({"deflated.txt", "stored.bin"}), Tree(Destination()));
}

TEST_F(ZipArchiveTest, PasswordGoesToTheArchiveAsLatin1)
{
    fs::path const source = fTemp / "source";
    ziptest::WriteFile(source / "a.txt", "umlaut password");
    // zip gets the raw bytes: one byte for the umlaut in the first archive, two UTF-8 bytes in the
    // second.
    ASSERT_EQ(0, MakeWithZip(source, "latin1.zip", "p\xE4ss", {"a.txt"}));
    ASSERT_EQ(0, MakeWithZip(source, "utf8.zip", "p\xC3\xA4ss", {"a.txt"}));
    QString const password = QString::fromUtf8("p\xC3\xA4ss");

    ZipArchive latin1(Q(ArchivePath("latin1.zip")));
    ASSERT_EQ(1, latin1.StartIterate());
    // The QString password sent as Latin-1 matches the first archive's single-byte key.
    EXPECT_EQ("umlaut password", latin1.ExtractCurrentToMemory(password));
    ZipArchive utf8(Q(ArchivePath("utf8.zip")));
    ASSERT_EQ(1, utf8.StartIterate());
    // The same password does not match the UTF-8 bytes, so nothing comes out.
    EXPECT_TRUE(utf8.ExtractCurrentToMemory(password).isEmpty());
}

// One naming case: rawName is written as the header's name bytes and extra as its extra field,
// with the Japanese flag set while reading.
struct NameCase
{
    char const* label;
    std::string rawName;
    std::string extra;
    bool japanese;
    QString expected;
};

TEST_F(ZipArchiveTest, DecodesEntryNamesByTheirRecordOrTheirEncoding)
{
    // UTF-8 byte order mark. The cases show that a 0xD7D3 record counts only if its text starts
    // with it.
    std::string const bom = "\xEF\xBB\xBF";
    std::string const shiftJis = "\x83\x66\x81\x5B\x83\x5E.txt"; // "データ.txt"
    // The usual layout, with a 2-byte size: Info-ZIP's time stamp.
    std::string const timeStamp = std::string("UT\x05\x00\x03\x10\x20\x30\x40", 9);
    // Order the cases establish: a 0xD7D3 record that starts with the BOM wins. Without one, a raw
    // name that is valid UTF-8 is read as UTF-8, then as Shift-JIS in a Japanese environment, and
    // otherwise as Mac Roman. A zero byte ends the name and a control character becomes "_". The
    // record scan reads a 6-byte header (2-byte id, 4-byte size) and stops at a record that does
    // not fit the field.
    std::vector<NameCase> const cases = {
        {"UTF-8", "Caf\xC3\xA9/na\xC3\xAFve.txt", "", false, Decomposed("Caf\xC3\xA9/na\xC3\xAFve.txt")},
        {"Latin-1 bytes read as Mac Roman", "Caf\xE9.txt", "", false, Decomposed("Caf\xC3\x88.txt")},
        {"Shift-JIS in a Japanese environment", shiftJis, "", true,
         Decomposed("\xE3\x83\x87\xE3\x83\xBC\xE3\x82\xBF.txt")},
        {"Shift-JIS bytes elsewhere read as Mac Roman", shiftJis, "", false,
         Decomposed("\xC3\x89"
                    "f\xC3\x85[\xC3\x89^.txt")},
        {"UTF-8 even in a Japanese environment", "Caf\xC3\xA9.txt", "", true, Decomposed("Caf\xC3\xA9.txt")},
        {"name record with byte order mark wins", "raw.txt",
         ziptest::NameRecord(0xD7D3, bom + "R\xC3\xA9sum\xC3\xA9.txt"), false,
         Decomposed("R\xC3\xA9sum\xC3\xA9.txt")},
        {"name record without byte order mark is ignored", "raw.txt",
         ziptest::NameRecord(0xD7D3, "R\xC3\xA9sum\xC3\xA9.txt"), false, "raw.txt"},
        {"name record after a record of another id", "raw.txt",
         ziptest::NameRecord(0x1234, "xyz") + ziptest::NameRecord(0xD7D3, bom + "second.txt"), false,
         "second.txt"},
        {"record of the usual layout ends the scan", "raw.txt",
         timeStamp + ziptest::NameRecord(0xD7D3, bom + "never.txt"), false, "raw.txt"},
        {"empty name record: the raw name as UTF-8", "Caf\xE9.txt", ziptest::NameRecord(0xD7D3, bom), false,
         "Caf_.txt"},
        {"record longer than the field", "raw.txt",
         ziptest::NameRecord(0xD7D3, bom + "long.txt").substr(0, 12), false, "raw.txt"},
        {"record of negative size", "raw.txt", std::string("\xD3\xD7\xFF\xFF\xFF\xFF", 6) + bom + "neg.txt",
         false, "raw.txt"},
        // Fewer than a record header's 6 bytes: nothing is read past the field.
        {"field of 4 bytes", "raw.txt", std::string("\xD3\xD7\x00\x00", 4), false, "raw.txt"},
        {"field of 5 bytes after a record", "raw.txt",
         ziptest::NameRecord(0x1234, "ab") + std::string("\xD3\xD7\x00\x00\x00", 5), false, "raw.txt"},
        {"zero byte ends the raw name", std::string("abc\0def", 7), "", false, "abc"},
        {"control character",
         "a\x01"
         "b.txt",
         "", false, "a_b.txt"},
    };
    // Each case writes a one-entry hand.zip over the last one; the environment scope ends with the
    // iteration.
    for (NameCase const& test : cases)
    {
        SCOPED_TRACE(test.label);
        JapaneseEnvironmentScope const environment(test.japanese);
        ZipArchive archive(Q(WriteArchive({HandEntry(test.rawName, "x").Extra(test.extra)})));
        ASSERT_EQ(1, archive.StartIterate());
        EXPECT_EQ(test.expected, archive.GetCurrentFileName());
    }
}

TEST_F(ZipArchiveTest, FolderEntriesMakeFoldersAndBackslashesSeparate)
{
    std::string const content = "inside";
    // Covers a slash-ended folder, an MS-DOS folder without a slash, backslash-separated names,
    // repeated slashes, and names beginning with ":".
    fs::path const archivePath = WriteArchive({
        HandEntry("Only/Folder/", ""),
        HandEntry("DosFolder", "").Attributes(cDosFolder, cMadeByDos),
        HandEntry("Back\\Slash\\file.txt", content).Deflate(),
        HandEntry("Back\\Slash\\Folder\\", ""),
        HandEntry("Many/Slashes///", ""),
        // Names Qt would otherwise take for its resources, made in the working folder.
        HandEntry(":", "").Attributes(cDosFolder, cMadeByDos),
        HandEntry(":Colon/file.txt", content),
    });
    ZipArchive archive(Q(archivePath));
    for (archive.StartIterate(); !archive.AtEnd(); archive.Next())
        EXPECT_TRUE(archive.ExtractCurrentFile(Q(Destination()), "", 0))
            << archive.GetLastError().toStdString();
    // Backslashes act as separators, repeated slashes collapse into one folder, and parent folders
    // are made for every entry.
    EXPECT_EQ(std::set<std::string>({"Only/", "Only/Folder/", "DosFolder/", "Back/", "Back/Slash/",
                                     "Back/Slash/file.txt", "Back/Slash/Folder/", "Many/", "Many/Slashes/",
                                     ":/", ":Colon/", ":Colon/file.txt"}),
              Tree(Destination()));
    // The ":" names were made under the destination, not relative to the process's current folder.
    EXPECT_FALSE(fs::exists(":Colon"));
    EXPECT_EQ(content, ziptest::ReadFile(Destination() / "Back/Slash/file.txt"));
}

// extraAttributes is passed as ExtractCurrentFile's third argument; mode is what ModeOf must then
// report.
struct PermissionCase
{
    char const* label;
    HandEntry entry;
    int extraAttributes;
    std::string item;
    unsigned mode;
};

// New items get 0600 or 0700 under the mask 077, so what the entry adds shows.
TEST_F(ZipArchiveTest, AddsTheEntryPermissionsToWhatTheNewItemHas)
{
    // Under mask 077 new items start as 0600 or 0700, so any group or other bit in the result was
    // added by the extraction.
    UmaskScope const mask(077);
    // Worked examples: an entry mode of 0440 on a new 0600 file gives 0640, because bits are added
    // and never taken away. An entry of 0640 plus an extra 0004<<16 gives 0644. Set-id bits in
    // 06777 are dropped, leaving 0777.
    std::vector<PermissionCase> const cases = {
        {"rw-r--r--", HandEntry("file", "x").Attributes(0100644u << 16), 0, "file", 0644},
        {"r--r-----", HandEntry("file", "x").Attributes(0100440u << 16), 0, "file", 0640},
        {"rwxr-x---", HandEntry("file", "x").Attributes(0100750u << 16), 0, "file", 0750},
        {"set-id bits dropped", HandEntry("file", "x").Attributes(0106777u << 16), 0, "file", 0777},
        {"no Unix mode", HandEntry("file", "x").Attributes(0x20, cMadeByDos), 0, "file", 0711},
        {"extra attributes", HandEntry("file", "x").Attributes(0100640u << 16), 0004 << 16, "file", 0644},
        {"folder rwxr-xr-x", HandEntry("folder/", "").Attributes(040755u << 16 | cDosFolder), 0, "folder",
         0755},
        {"MS-DOS folder", HandEntry("folder", "").Attributes(cDosFolder, cMadeByDos), 0, "folder", 0711},
        // Names Qt would otherwise take for its resources.
        {"file named \":\"", HandEntry(":file", "x").Attributes(0100750u << 16), 0, ":file", 0750},
        {"folder named \":\"", HandEntry(":folder/", "").Attributes(040750u << 16 | cDosFolder), 0, ":folder",
         0750},
    };
    for (PermissionCase const& test : cases)
    {
        SCOPED_TRACE(test.label);
        ClearDestination();
        ZipArchive archive(Q(WriteArchive({test.entry})));
        ASSERT_EQ(1, archive.StartIterate());
        // The third argument holds mode bits in the same high-16 position as the entry's external
        // attributes.
        ASSERT_TRUE(archive.ExtractCurrentFile(Q(Destination()), "", test.extraAttributes));
        EXPECT_EQ(test.mode, ModeOf(Destination() / test.item));
    }

    // As zip writes them.
    fs::path const source = fTemp / "source";
    ziptest::WriteFile(source / "shared.txt", "x");
    // Set explicitly, because the umask of 077 would otherwise have made the source file 0600.
    ASSERT_EQ(0, chmod((source / "shared.txt").c_str(), 0644));
    ASSERT_EQ(0, MakeWithZip(source, "modes.zip", "secret", {"shared.txt"}));
    ClearDestination();
    ZipArchive archive(Q(ArchivePath("modes.zip")));
    ASSERT_EQ(1, archive.StartIterate());
    ASSERT_TRUE(archive.ExtractCurrentFile(Q(Destination()), "secret", 0));
    // The mode zip stored for the 0644 source comes back exactly, since 0644 covers the new file's
    // 0600.
    EXPECT_EQ(0644u, ModeOf(Destination() / "shared.txt"));
}

// One extraction failure: prepare sets up the destination before extraction, and left is the Tree
// expected afterwards.
struct FailureCase
{
    char const* label;
    HandEntry entry;
    QString password;
    std::function<void(fs::path const& destination)> prepare;
    // The message, from the destination's and the archive's paths.
    std::function<QString(QString const& destination, QString const& archive)> message;
    std::set<std::string> left; // the destination afterwards
};

TEST_F(ZipArchiveTest, ReportsEachExtractionFailureAndLeavesNoFile)
{
    std::string const text = Text(30000);
    auto const nothing = [](fs::path const&) {};
    // A file named "Blocked" stands where the entry needs a folder.
    auto const blockedByFile = [](fs::path const& destination)
    { ziptest::WriteFile(destination / "Blocked", "file"); };
    // The same message covers a missing password, a wrong password and an unsupported method.
    auto const notReadable = [](QString const&, QString const& archive)
    { return QString("Can't read file secret.txt from %1. %1 is probably corrupt.").arg(archive); };
    // The cases show where each failure is caught. Open failures (password, method 12) say "Can't
    // read file". Bad deflate data says "Can't read from". A CRC that differs in one bit (^ 0x100)
    // and data shorter than declared are only caught when the entry is closed. In the
    // "Sub/crc.txt" case the folder made for the entry stays while the file goes.
    std::vector<FailureCase> const cases = {
        {"parent folder is a file",
         HandEntry("Blocked/inner.txt", "x"),
         "",
         blockedByFile,
         [](QString const& destination, QString const&)
         { return QString("Can't create folder %1/Blocked.").arg(destination); },
         {"Blocked"}},
        {"folder entry where a file is",
         HandEntry("Blocked/Sub/", ""),
         "",
         blockedByFile,
         [](QString const& destination, QString const&)
         { return QString("Can't create folder %1/Blocked/Sub.").arg(destination); },
         {"Blocked"}},
        {"target is a folder",
         HandEntry("Taken", "x"),
         "",
         [](fs::path const& destination) { fs::create_directory(destination / "Taken"); },
         [](QString const& destination, QString const&)
         { return QString("Can't write in %1/Taken.").arg(destination); },
         {"Taken/"}},
        {"no password",
         HandEntry("secret.txt", text).Deflate().Encrypt("secret"),
         "",
         nothing,
         notReadable,
         {}},
        {"wrong password",
         HandEntry("secret.txt", text).Deflate().Encrypt("secret"),
         "wrong",
         nothing,
         notReadable,
         {}},
        {"bzip2", HandEntry("secret.txt", text).Method(12), "", nothing, notReadable, {}},
        {"data broken halfway",
         HandEntry("half.txt", text).Deflate().Data(DeflatedThenBroken(text.substr(0, 10000))),
         "",
         nothing,
         [](QString const&, QString const& archive) { return QString("Can't read from %1").arg(archive); },
         {}},
        {"CRC-32 that does not fit",
         HandEntry("Sub/crc.txt", text).Deflate().Crc(ziptest::Crc32(text) ^ 0x100),
         "",
         nothing,
         [](QString const&, QString const&) { return QString("Can't close current file Sub/crc.txt."); },
         {"Sub/"}},
        {"CRC-32 that does not fit, encrypted",
         HandEntry("crc.txt", text).Encrypt("secret").Crc(ziptest::Crc32(text) ^ 0x100),
         "secret",
         nothing,
         [](QString const&, QString const&) { return QString("Can't close current file crc.txt."); },
         {}},
        {"data shorter than declared",
         HandEntry("short.txt", text).Data(text.substr(0, 5000)),
         "",
         nothing,
         [](QString const&, QString const&) { return QString("Can't close current file short.txt."); },
         {}},
    };
    for (FailureCase const& test : cases)
    {
        SCOPED_TRACE(test.label);
        ClearDestination();
        // Prepared before the archive is written, so the destination's contents differ only by
        // what prepare made.
        test.prepare(Destination());
        fs::path const archivePath = WriteArchive({test.entry});
        ZipArchive archive(Q(archivePath));
        ASSERT_EQ(1, archive.StartIterate());
        EXPECT_FALSE(archive.ExtractCurrentFile(Q(Destination()), test.password, 0));
        // The destination appears as given and the archive in native separators, as
        // ExtractCurrentFile's messages build them.
        EXPECT_EQ(test.message(Q(Destination()), QDir::toNativeSeparators(Q(archivePath))),
                  archive.GetLastError());
        EXPECT_EQ(test.left, Tree(Destination()));
    }
}

struct OutsideCase
{
    char const* label;
    HandEntry entry;
    // The message, from the folder that holds the destination.
    std::function<QString(QString const& work)> message;
};

TEST_F(ZipArchiveTest, RefusesEntriesThatLeadOutsideTheFolder)
{
    // Every escaping name resolves into work, the destination's parent, and the expected messages
    // name that resolved path.
    QString const work = Q(Work());
    auto const fileOutside = [](QString const& work)
    { return QString("Can't write in %1/escape.txt.").arg(work); };
    auto const folderOutside = [](QString const& work)
    { return QString("Can't create folder %1/Escape.").arg(work); };
    // Each name leads to work/escape.txt or work/Escape by "..", backslashes, or an absolute path
    // built from Work(). "/" alone resolves to the root.
    std::vector<OutsideCase> const cases = {
        {"parent of the folder", HandEntry("../escape.txt", "x"), fileOutside},
        {"back out of a subfolder", HandEntry("Inner/../../escape.txt", "x"), fileOutside},
        {"backslashes", HandEntry("Inner\\..\\..\\escape.txt", "x"), fileOutside},
        {"absolute path", HandEntry(Work().string() + "/escape.txt", "x"), fileOutside},
        {"encrypted", HandEntry("../escape.txt", "x").Encrypt("secret"), fileOutside},
        {"folder entry", HandEntry("../Escape/", ""), folderOutside},
        {"folder entry backing out of a subfolder", HandEntry("Inner/../../Escape/", ""), folderOutside},
        {"MS-DOS folder entry", HandEntry("Inner\\..\\..\\Escape", "").Attributes(cDosFolder, cMadeByDos),
         folderOutside},
        {"absolute folder entry", HandEntry(Work().string() + "/Escape/", ""), folderOutside},
        {"to the root", HandEntry("/", ""), [](QString const&) { return QString("Can't create folder /."); }},
    };
    for (OutsideCase const& test : cases)
    {
        SCOPED_TRACE(test.label);
        ClearDestination();
        ZipArchive archive(Q(WriteArchive({test.entry})));
        ASSERT_EQ(1, archive.StartIterate());
        // "secret" opens the encrypted case and is ignored by the others, so the path is the only
        // reason left for refusal.
        EXPECT_FALSE(archive.ExtractCurrentFile(Q(Destination()), "secret", 0));
        EXPECT_EQ(test.message(work), archive.GetLastError());
        // Nothing was made outside out, and out itself stays empty.
        EXPECT_EQ(std::set<std::string>({"out/"}), Tree(Work()));
    }
}

// One memory failure; logged is the single message expected from the logger.
struct MemoryFailureCase
{
    char const* label;
    HandEntry entry;
    QString password;
    QString logged;
};

TEST_F(ZipArchiveTest, ExtractionToMemoryGivesNothingAfterAnyError)
{
    std::string const text = Text(30000);
    QString const notOpened = "ExtractCurrentToMemory: Error with zipfile in unzOpenCurrentFilePassword";
    std::vector<MemoryFailureCase> const cases = {
        {"no password", HandEntry("a.txt", text).Deflate().Encrypt("secret"), "", notOpened},
        {"wrong password", HandEntry("a.txt", text).Deflate().Encrypt("secret"), "wrong", notOpened},
        {"data broken halfway",
         HandEntry("a.txt", text).Deflate().Data(DeflatedThenBroken(text.substr(0, 10000))), "",
         "ExtractCurrentToMemory: Error with zipfile in unzReadCurrentFile"},
        {"CRC-32 that does not fit", HandEntry("a.txt", text).Deflate().Crc(ziptest::Crc32(text) ^ 1), "",
         "ExtractCurrentToMemory: Error with zipfile in unzCloseCurrentFile"},
        {"data shorter than declared", HandEntry("a.txt", text).Data(text.substr(0, 5000)), "",
         "ExtractCurrentToMemory: Error with zipfile in unzCloseCurrentFile"},
    };
    for (MemoryFailureCase const& test : cases)
    {
        SCOPED_TRACE(test.label);
        ZipArchive archive(Q(WriteArchive({test.entry})));
        ASSERT_EQ(1, archive.StartIterate());
        RecordingLogger logger;
        // On every failure the result is an empty array, never the bytes read so far.
        EXPECT_EQ(QByteArray(), archive.ExtractCurrentToMemory(test.password));
        // Exactly one message is logged per failure, naming the minizip call that failed.
        EXPECT_EQ(QStringList({test.logged}), logger.fHeard);
        // Memory extraction reports only through the log; the last error keeps its placeholder
        // text.
        EXPECT_EQ("No last error, the user should not get this message.", archive.GetLastError());
    }
}

// A few bytes of archive can claim, or inflate to, far more than an entry ever holds.
TEST_F(ZipArchiveTest, ExtractionNeverGoesBeyondTheDeclaredSize)
{
    std::string const text = Text(100000);
    // The entry is built from these 10 bytes, so its declared size and CRC are theirs, while its
    // data inflates to all 100000 bytes of text.
    std::string const head = text.substr(0, 10);
    ZipArchive archive(
        Q(WriteArchive({HandEntry("bomb.txt", head).Deflate().Data(ziptest::Deflated(text))})));
    ASSERT_EQ(1, archive.StartIterate());
    // Output stops at the 10 declared bytes, both in memory and on disk, and both extractions
    // succeed because those bytes match the CRC.
    EXPECT_EQ(QByteArray::fromStdString(head), archive.ExtractCurrentToMemory(""));
    ASSERT_TRUE(archive.ExtractCurrentFile(Q(Destination()), "", 0));
    EXPECT_EQ(head, ziptest::ReadFile(Destination() / "bomb.txt"));
}

// Zeros deflated: a few dozen KiB for the caps' 64 MiB.
HandEntry DeflatedZeros(std::string const& name, std::size_t size)
{
    // Zero-initialized so zalloc, zfree and opaque are null, which makes zlib use its default
    // allocators.
    z_stream stream{};
    // Level 1 with negative window bits gives raw deflate with no zlib header, as zip entries
    // store it.
    if (deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        throw std::runtime_error("deflateInit2");
    // One MiB of zeros fed repeatedly: 64 MiB + 1 takes 64 full pieces and a last piece of 1 byte.
    std::string const zeros(1 << 20, '\0');
    std::string deflated;
    // The CRC is built piece by piece over exactly the bytes fed to deflate.
    uLong crc = crc32(0, nullptr, 0);
    std::vector<unsigned char> out(1 << 16);
    for (std::size_t done = 0; done < size;)
    {
        std::size_t const piece = std::min(zeros.size(), size - done);
        crc = crc32(crc, reinterpret_cast<Bytef const*>(zeros.data()), static_cast<uInt>(piece));
        done += piece;
        // zlib's next_in is not const; deflate only reads the input.
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(piece);
        // Z_FINISH only with the last piece, so the stream gets its final block once.
        int const flush = done == size ? Z_FINISH : Z_NO_FLUSH;
        do
        {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            deflated.append(reinterpret_cast<char*>(out.data()), out.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    // DeclaredSize and Crc override what the empty content would give. The cast to 32 bits is
    // exact for the sizes used here, all far below 4 GiB.
    return HandEntry(name, "")
        .Deflate()
        .Data(deflated)
        .Crc(static_cast<std::uint32_t>(crc))
        .DeclaredSize(static_cast<std::uint32_t>(size));
}

TEST_F(ZipArchiveTest, RefusesAnEntryLargerThanTheCapIntoMemoryAndIntoAFolder)
{
    // One byte over the cap.
    std::size_t const size = ZipArchive::cMaxMemoryEntrySize + 1;
    ZipArchive archive(Q(WriteArchive({
        DeflatedZeros("huge.bin", size),
        HandEntry("small.txt", "fits").Deflate(),
    })));
    // The walk starts on huge.bin; small.txt follows it.
    ASSERT_EQ(2, archive.StartIterate());
    {
        RecordingLogger logger;
        EXPECT_EQ(QByteArray(), archive.ExtractCurrentToMemory(""));
        // The refusal is logged once.
        EXPECT_EQ(1, logger.fHeard.size());
    }
    // Extraction to a folder is refused by the same bound and leaves no file. 67108864 is 64 MiB.
    EXPECT_FALSE(archive.ExtractCurrentFile(Q(Destination()), "", 0));
    EXPECT_EQ(QString("Can't extract from %1: it would write more than 67108864 bytes.")
                  .arg(QDir::toNativeSeparators(Q(ArchivePath("hand.zip")))),
              archive.GetLastError());
    EXPECT_EQ(std::set<std::string>(), Tree(Destination()));
    // The refusal does not end the walk; the next entry still extracts.
    ASSERT_TRUE(archive.Next());
    EXPECT_EQ("fits", archive.ExtractCurrentToMemory(""));
}

// A walk's extractions into folders add up: a small archive of many entries that each inflate to
// much must not fill the disk. The one that would pass the bound fails, and everything the walk
// wrote or made goes; the walk's later extractions fail alike, and a new walk starts afresh.
TEST_F(ZipArchiveTest, BoundsWhatAWalkWritesIntoFoldersAndLeavesNothingWhenItIsPassed)
{
    // Three parts make 72 MiB against the 64 MiB bound. first.bin brings the total to 24 MiB and
    // second.bin to 48 MiB; third.bin would reach 72 MiB, so it fails. small.txt and Late/ then
    // fail because the walk has already failed.
    std::size_t const part = 24 * 1024 * 1024;
    fs::path const path = WriteArchive({
        DeflatedZeros("Made/first.bin", part),
        HandEntry("Made/Folder/", ""),
        DeflatedZeros("second.bin", part),
        DeflatedZeros("Other/third.bin", part),
        HandEntry("small.txt", "fits"),
        HandEntry("Late/", ""),
    });
    // A file that was there before the walk must survive the cleanup.
    ziptest::WriteFile(Destination() / "before.txt", "the user's");
    QString const tooMuch = QString("Can't extract from %1: it would write more than 67108864 bytes.")
                                .arg(QDir::toNativeSeparators(Q(path)));
    ZipArchive archive(Q(path));
    std::vector<bool> extracted;
    QStringList errors;
    for (archive.StartIterate(); !archive.AtEnd(); archive.Next())
    {
        // Neither deep nor deep/out exists yet; the walk makes them, and they are removed with the
        // rest.
        extracted.push_back(archive.ExtractCurrentFile(Q(Destination() / "deep" / "out"), "", 0));
        errors.append(extracted.back() ? QString() : archive.GetLastError());
    }
    EXPECT_EQ(extracted, (std::vector<bool>{true, true, true, false, false, false}));
    EXPECT_EQ(errors, (QStringList{"", "", "", tooMuch, tooMuch, tooMuch}));
    // first.bin, second.bin, Made/Folder and the folders made for them are all gone.
    EXPECT_EQ(std::set<std::string>{"before.txt"}, Tree(Destination()))
        << "the walk made the folder it extracted into; it goes too";

    // Each walk has the bound of its own.
    std::size_t written = 0;
    // A new walk starts from zero written bytes. Only second.bin (index 2) and small.txt (index 4)
    // are extracted: 24 MiB + 4 bytes, under the bound.
    for (archive.StartIterate(); !archive.AtEnd(); archive.Next())
    {
        if (archive.GetCurrentIndex() == 2 || archive.GetCurrentIndex() == 4)
        {
            EXPECT_TRUE(archive.ExtractCurrentFile(Q(Destination()), "", 0))
                << archive.GetLastError().toStdString();
            written += fs::file_size(Destination() / archive.GetCurrentFileName().toStdString());
        }
    }
    EXPECT_EQ(written, part + 4);
}

// Entries that share bytes of the file, as in archives made to inflate one stretch of data many
// times over, are refused as unzip refuses them; entries side by side are not.
TEST_F(ZipArchiveTest, RefusesArchivesWhoseEntriesOverlapInTheFile)
{
    std::string const text = Text(5000);
    // "b.txt"'s local header and data, as "a.txt"'s stored content.
    std::string const inner = ziptest::ZipOf({HandEntry("b.txt", "inner")}).substr(0, 30 + 5 + 5);
    // Offsets, with a 30-byte local header and a 5-byte name: a.txt's data starts at 35 and is 40
    // bytes long, so b.txt's header starts at 75. c.txt sets flag bit 3 (data descriptor); d.txt
    // is deflated.
    std::string const plain = ziptest::ZipOf({
        HandEntry("a.txt", inner),
        HandEntry("b.txt", "inner"),
        HandEntry("e.txt", "inner"),
        HandEntry("c.txt", "").Flags(8),
        HandEntry("d.txt", text).Deflate(),
    });
    // The central record of the entry at the given index, by its signature.
    auto const record = [](std::string const& bytes, int index)
    {
        // Finds the central record by counting signatures. This holds because none of the contents
        // contain a central signature; a.txt holds only a local one.
        std::size_t at = bytes.find("PK\x01\x02");
        for (int i = 0; i < index; ++i)
            at = bytes.find("PK\x01\x02", at + 4);
        return at;
    };
    auto const withOffset = [&](int index, std::uint32_t offset)
    {
        std::string bytes = plain;
        for (int i = 0; i < 4; ++i)
            bytes[record(bytes, index) + 42 + i] = static_cast<char>((offset >> (8 * i)) & 0xff);
        return bytes;
    };
    // "b.txt" read from inside "a.txt"'s data; "e.txt" reading "b.txt"'s header and data.
    std::string const inside = withOffset(1, 30 + 5);
    // e.txt's record points at 75, b.txt's real header, so two entries read the same bytes.
    std::string const sameData = withOffset(2, (30 + 5) + (30 + 5 + 5));

    struct Case
    {
        char const* fLabel;
        std::string fBytes;
        bool fRefused;
    };
    for (Case const& c :
         {Case{"side by side", plain, false}, Case{"one data for two entries", sameData, true},
          Case{"a header inside data", inside, true}})
    {
        SCOPED_TRACE(c.fLabel);
        ClearDestination();
        fs::path const path = ArchivePath("overlap.zip");
        ziptest::WriteFile(path, c.fBytes);
        ZipArchive archive(Q(path));
        // Five entries either way; the walk starts on a.txt, which itself overlaps nothing.
        ASSERT_EQ(5, archive.StartIterate());
        RecordingLogger logger;
        // Refusal applies to the whole archive: a.txt is refused even though only later entries
        // overlap.
        QByteArray const bytes = archive.ExtractCurrentToMemory("");
        EXPECT_EQ(c.fRefused, bytes.isEmpty());
        EXPECT_EQ(c.fRefused, !archive.ExtractCurrentFile(Q(Destination()), "", 0));
        if (c.fRefused)
        {
            EXPECT_EQ(QString("Can't read file a.txt from %1. Entries of %1 overlap in the file.")
                          .arg(QDir::toNativeSeparators(Q(path))),
                      archive.GetLastError());
            EXPECT_EQ(std::set<std::string>(), Tree(Destination()));
            EXPECT_TRUE(logger.fHeard.contains(
                "ExtractCurrentToMemory: Error with zipfile: entries overlap in the file"));
        }
        // A refused extraction leaves the walk on a.txt, and Next still moves on to b.txt.
        EXPECT_EQ("a.txt", archive.GetCurrentFileName()) << "the walk stays where it is";
        ASSERT_TRUE(archive.Next());
        EXPECT_EQ("b.txt", archive.GetCurrentFileName());
    }
}

TEST_F(ZipArchiveTest, WalksEntriesInArchiveOrderWithoutMovingOnExtraction)
{
    ZipArchive archive(Q(WriteArchive({
        HandEntry("first.txt", "1"),
        HandEntry("second.txt", "2").Deflate(),
        HandEntry("third.txt", "3").Encrypt("secret"),
    })));
    // Before any walk there is no current entry: AtEnd is true and the name is empty.
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_EQ(QString(), archive.GetCurrentFileName());
    ASSERT_EQ(3, archive.StartIterate());
    EXPECT_EQ("first.txt", archive.GetCurrentFileName());
    EXPECT_TRUE(archive.Next());
    EXPECT_EQ(1, archive.GetCurrentIndex());
    // The password is ignored for the unencrypted second entry.
    EXPECT_EQ("2", archive.ExtractCurrentToMemory("secret"));
    // Extraction does not advance the walk.
    EXPECT_TRUE(archive.ExtractCurrentFile(Q(Destination()), "secret", 0));
    EXPECT_EQ("second.txt", archive.GetCurrentFileName());
    EXPECT_TRUE(archive.Next());
    EXPECT_EQ("third.txt", archive.GetCurrentFileName());
    EXPECT_EQ("3", archive.ExtractCurrentToMemory("secret"));
    EXPECT_FALSE(archive.AtEnd());
    // Next from the last entry returns false and moves to the end, where the index equals the
    // count, 3.
    EXPECT_FALSE(archive.Next());
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_EQ(3, archive.GetCurrentIndex());

    ASSERT_EQ(3, archive.StartIterate());
    archive.SetAtEnd();
    EXPECT_TRUE(archive.AtEnd());
    // The list does not depend on where the walk stands.
    EXPECT_EQ(QStringList({"first.txt", "second.txt", "third.txt"}), archive.GetFileList());

    // Closed, the archive opens again on the next walk.
    archive.CloseArchive();
    // Closing twice is harmless, and StartIterate reopens the archive.
    archive.CloseArchive();
    ASSERT_EQ(3, archive.StartIterate());
    EXPECT_EQ("1", archive.ExtractCurrentToMemory(""));
    EXPECT_EQ("3", archive.ExtractToMemory(QRegularExpression("third\\.txt"), "secret"));
    // A pattern that matches no entry gives an empty array.
    EXPECT_EQ(QByteArray(), archive.ExtractToMemory(QRegularExpression("fourth\\.txt"), "secret"));
}

// The archive is read through windows of 64 KiB: entries and directory far apart, data across
// window edges, and an end record found back behind a long comment.
TEST_F(ZipArchiveTest, ReadsEveryPartOfALargeArchive)
{
    std::vector<HandEntry> entries;
    std::vector<std::string> contents;
    for (int i = 0; i < 40; ++i)
    {
        // Every third entry is deflated text and the rest random bytes; every second entry is
        // encrypted. The sizes grow per entry, so entries start and end at varied offsets.
        contents.push_back(i % 3 == 0 ? Text(20000 + i * 997) : RandomBytes(9000 + i * 131));
        entries.push_back(HandEntry("entry" + std::to_string(i), contents.back()));
        if (i % 3 == 0)
            entries.back().Deflate();
        if (i % 2 == 0)
            entries.back().Encrypt("secret");
    }
    // 65000 is close to the 65535 limit of a zip comment, so the end record lies far from the end
    // of the file.
    for (std::size_t const commentSize : {std::size_t(0), std::size_t(1000), std::size_t(65000)})
    {
        SCOPED_TRACE(commentSize);
        fs::path const path = ArchivePath("large.zip");
        ziptest::WriteFile(path, ziptest::ZipOf(entries, {}, std::string(commentSize, 'c')));
        ZipArchive archive(Q(path));
        ASSERT_EQ(40, archive.StartIterate());
        for (std::size_t i = 0; !archive.AtEnd(); archive.Next(), ++i)
        {
            ASSERT_EQ("entry" + std::to_string(i), archive.GetCurrentFileName().toStdString());
            // "secret" also serves the unencrypted entries, where it is ignored.
            EXPECT_EQ(QByteArray::fromStdString(contents[i]), archive.ExtractCurrentToMemory("secret"));
        }
    }
}

TEST_F(ZipArchiveTest, ArchiveThatCannotBeOpenedHasNoEntries)
{
    std::string const valid = ziptest::ZipOf({HandEntry("a.txt", "abc")});
    std::vector<std::pair<char const*, std::function<void(fs::path const&)>>> const cases = {
        {"missing", [](fs::path const&) {}},
        {"empty file", [](fs::path const& path) { ziptest::WriteFile(path, ""); }},
        {"text", [](fs::path const& path) { ziptest::WriteFile(path, "not an archive\n"); }},
        {"no end record",
         [&](fs::path const& path) { ziptest::WriteFile(path, valid.substr(0, valid.size() - 22)); }},
        {"folder", [](fs::path const& path) { fs::create_directories(path); }},
    };
    for (auto const& [label, make] : cases)
    {
        SCOPED_TRACE(label);
        fs::path const path = ArchivePath(std::string(label) + ".zip");
        // Made here, since the "missing" case writes nothing.
        fs::create_directories(path.parent_path());
        make(path);
        QString const native = QDir::toNativeSeparators(Q(path));
        RecordingLogger logger;
        ZipArchive archive(Q(path));
        // Each call on an archive that cannot be opened gives nothing (0, empty, false) rather
        // than failing otherwise.
        EXPECT_EQ(0, archive.StartIterate());
        EXPECT_TRUE(archive.AtEnd());
        EXPECT_FALSE(archive.Next());
        EXPECT_EQ(QStringList(), archive.GetFileList());
        EXPECT_FALSE(archive.OpenArchive());
        EXPECT_EQ(QByteArray(), archive.ExtractCurrentToMemory(""));
        EXPECT_FALSE(archive.ExtractCurrentFile(Q(Destination()), "", 0));
        EXPECT_EQ(std::set<std::string>(), Tree(Destination()));
        ASSERT_FALSE(logger.fHeard.isEmpty());
        // The first logged message names the archive in native separators.
        EXPECT_EQ("OpenArchive: Can't open zip archive: " + native, logger.fHeard.front());
    }
}

// Linux keeps a name in the form it was made in, and "José" typed on most keyboards is
// precomposed; a path in the other form names another folder there, or none. A registry record
// may name the archive in either form, whichever form its folder has on the disk.
TEST_F(ZipArchiveTest, OpensTheArchiveWhateverTheUnicodeFormsOfItsPathAndOfItsFoldersName)
{
    // Precomposed é in both words.
    QString const name = QStringLiteral("Jos\u00E9 Caf\u00E9");
    using Form = QString::NormalizationForm;
    Form const forms[] = {QString::NormalizationForm_C, QString::NormalizationForm_D};
    auto const formName = [](Form form)
    { return form == QString::NormalizationForm_C ? "precomposed" : "decomposed"; };
    for (Form const onDisk : forms)
    {
        for (Form const given : forms)
        {
            SCOPED_TRACE(std::string("folder ") + formName(onDisk) + ", path " + formName(given));
            // The folder exists on disk in one form while the path is given in either form.
            fs::path const folder = fTemp / name.normalized(onDisk).toStdString();
            ziptest::WriteFile(folder / "hand.zip", ziptest::ZipOf({HandEntry("a.txt", "abc")}));
            ZipArchive archive(Q(fTemp / name.normalized(given).toStdString() / "hand.zip"));
            ASSERT_EQ(1, archive.StartIterate());
            EXPECT_EQ(QByteArray("abc"), archive.ExtractCurrentToMemory(""));
            // Removed so that only one form of the folder exists at a time; otherwise the given
            // path could simply find a folder in its own form.
            fs::remove_all(folder);
        }
    }
}

// minizip does not open an archive that is only its end record (it takes an end record found at
// offset 0 for none found); either way there is nothing to walk.
TEST_F(ZipArchiveTest, EmptyArchiveHasNoEntries)
{
    // An archive that is only its end record.
    ZipArchive archive(Q(WriteArchive({})));
    EXPECT_EQ(0, archive.StartIterate());
    EXPECT_TRUE(archive.AtEnd());
    EXPECT_EQ(QStringList(), archive.GetFileList());
}

// The end record may claim far more entries than the directory holds; a walk ends at the first
// entry that is not there.
TEST_F(ZipArchiveTest, WalkEndsWhereTheDirectoryEnds)
{
    // 3 and the top two 16-bit values, all more than the directory's two entries.
    for (std::uint16_t const claimed : {3, 65534, 65535})
    {
        SCOPED_TRACE(claimed);
        fs::path const path = ArchivePath("claims.zip");
        ziptest::WriteFile(
            path, ziptest::ZipOf({HandEntry("only.txt", "x"), HandEntry("second.txt", "y")}, claimed));
        RecordingLogger logger;
        ZipArchive archive(Q(path));
        // StartIterate returns the claimed count, not the number of entries found.
        EXPECT_EQ(claimed, archive.StartIterate());
        // The list stops at the two entries the directory really holds.
        EXPECT_EQ(QStringList({"only.txt", "second.txt"}), archive.GetFileList());
        // The failed step to a third entry is logged.
        EXPECT_TRUE(logger.fHeard.contains("Next: Error with zipfile in unzGoToNextFile"));
        // A search past the real entries finds nothing.
        EXPECT_EQ(QByteArray(), archive.ExtractToMemory(QRegularExpression("third"), ""));
    }
}
} // namespace
