/*
 * Checks a typed key-value store that is kept in a JSON file: its defaults, its exact round trips
 * and its behaviour when the disk or the file misbehaves. Most tests work in a temporary folder of
 * their own, save through one Preferences object and read back through another, so that what they
 * see came from disk. Two parameterized suites separate damaged files, which are moved aside to
 * .bad, from paths that cannot be read as a file, which must stay untouched. The last test kills a
 * saving child process many times to show that a save is all or nothing.
 */
#include "engine/core/Preferences.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"

namespace fps {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the bytes exact for comparisons. A file that cannot be opened yields an empty
// string rather than an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces any existing content but does not create parent folders. The stream is flushed and
// closed on return, so the file can be opened right after the call.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// Comparing bits tells apart values that == treats as equal: 0.0f gives 0 while -0.0f gives
// 0x80000000.
std::uint32_t Bits(float f) {
    return std::bit_cast<std::uint32_t>(f);
}

class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/prefs_test_XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The error_code overload does not throw on filesystem errors, so a failed cleanup does
        // not fail the test.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    std::string PathIn(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

TEST_F(PreferencesTest, ReadsDefaultsForMissingKeysAndKeysOfAnotherKind) {
    Preferences prefs;
    EXPECT_EQ(prefs.GetInt("missing"), 0);
    EXPECT_EQ(prefs.GetFloat("missing"), 0.0f);
    EXPECT_EQ(prefs.GetString("missing"), "");
    EXPECT_EQ(prefs.GetInt("missing", -7), -7);
    EXPECT_EQ(prefs.GetFloat("missing", 2.5f), 2.5f);
    EXPECT_EQ(prefs.GetString("missing", "none"), "none");

    prefs.SetInt("i", 3);
    prefs.SetFloat("f", 1.5f);
    prefs.SetString("s", "text");
    // A read of the wrong kind acts like a read of an absent key. The int 3 is not converted to
    // 3.0f, and the caller's default comes back.
    EXPECT_EQ(prefs.GetFloat("i", 9.0f), 9.0f);
    EXPECT_EQ(prefs.GetString("i", "d"), "d");
    EXPECT_EQ(prefs.GetInt("f", 9), 9);
    EXPECT_EQ(prefs.GetString("f", "d"), "d");
    EXPECT_EQ(prefs.GetInt("s", 9), 9);
    EXPECT_EQ(prefs.GetFloat("s", 9.0f), 9.0f);

    // Setting another kind replaces the value rather than living beside it.
    prefs.SetFloat("i", 0.25f);
    EXPECT_EQ(prefs.GetInt("i", -1), -1);
    EXPECT_EQ(prefs.GetFloat("i"), 0.25f);
    prefs.SetString("f", "now a string");
    EXPECT_EQ(prefs.GetFloat("f", -1.0f), -1.0f);
    EXPECT_EQ(prefs.GetString("f"), "now a string");
}

TEST_F(PreferencesTest, HasKeyDeleteKeyAndDeleteAll) {
    Preferences prefs;
    prefs.SetInt("a", 1);
    prefs.SetFloat("b", 2.0f);
    prefs.SetString("c", "");
    EXPECT_TRUE(prefs.HasKey("a"));
    EXPECT_TRUE(prefs.HasKey("b"));
    EXPECT_TRUE(prefs.HasKey("c"));  // an empty string is still a value
    EXPECT_FALSE(prefs.HasKey("d"));

    prefs.DeleteKey("b");
    EXPECT_FALSE(prefs.HasKey("b"));
    EXPECT_EQ(prefs.GetFloat("b", 5.0f), 5.0f);
    EXPECT_TRUE(prefs.HasKey("a"));

    prefs.DeleteAll();
    EXPECT_FALSE(prefs.HasKey("a"));
    EXPECT_FALSE(prefs.HasKey("c"));
}

TEST_F(PreferencesTest, SaveAndReopenKeepsEveryKindExactly) {
    // Nested folders that do not exist yet: Save makes them.
    const std::string path = PathIn("a/b/c/prefs.json");
    // Values that a careless text round trip would lose: a negative zero, the extremes of the
    // range, a subnormal, and fractions needing up to nine digits. 16777217 is 2^24 + 1, which a
    // float cannot hold, so the literal is already rounded to 16777216.
    const std::vector<float> floats = {0.1f,
                                       -0.0f,
                                       1.0f / 3.0f,
                                       FLT_MAX,
                                       -FLT_MAX,
                                       FLT_MIN,
                                       std::numeric_limits<float>::denorm_min(),
                                       16777217.0f,
                                       123456.789f};
    // The NUL is added as a one-character std::string because a plain literal would be cut off at
    // that point. Quotes, backslash, newline, tab and characters of two to four bytes cover JSON
    // escaping and UTF-8.
    const std::string longText =
        std::string("He said \"hi\" \\ then left.\n\tTab, ") +
        "unicode: \xC3\xA9\xE2\x82\xAC\xF0\x9F\x8E\xAE, nul: " + std::string(1, '\0') + "end" +
        std::string(5000, 'x');
    {
        Preferences prefs(path);
        prefs.SetInt("AmountDollars", 120);
        prefs.SetInt("min", INT_MIN);
        prefs.SetInt("max", INT_MAX);
        for (size_t i = 0; i < floats.size(); ++i)
            prefs.SetFloat("f" + std::to_string(i), floats[i]);
        prefs.SetString("vanta.input.bindings", longText);
        prefs.SetString("\xE9\x9F\xB3\xE9\x87\x8F \"key\"", "v");
        // The empty string is a legal key, distinct from an absent one.
        prefs.SetString("", "empty key");
        ASSERT_TRUE(prefs.Save());
        EXPECT_FALSE(prefs.IsDirty());
    }

    LogCapture log;
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(path));
    // Opening a well-formed file must be silent.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(prefs.GetInt("AmountDollars"), 120);
    EXPECT_EQ(prefs.GetInt("min"), INT_MIN);
    EXPECT_EQ(prefs.GetInt("max"), INT_MAX);
    // The default of 99 is not in the list, so a lost key cannot pass for a stored value. The
    // comparison is by bits, which also checks the sign of -0.0f.
    for (size_t i = 0; i < floats.size(); ++i)
        EXPECT_EQ(Bits(prefs.GetFloat("f" + std::to_string(i), 99.0f)), Bits(floats[i])) << i;
    EXPECT_EQ(prefs.GetString("vanta.input.bindings"), longText);
    EXPECT_EQ(prefs.GetString("\xE9\x9F\xB3\xE9\x87\x8F \"key\""), "v");
    EXPECT_EQ(prefs.GetString(""), "empty key");

    // The layout other tools and older builds rely on; short floats stay short for people.
    const nlohmann::json file = nlohmann::json::parse(ReadText(path));
    EXPECT_EQ(file["format"], 1);
    // Each value is an object with one member that names its kind, which is how an int 1 and a
    // float 1 stay distinct on disk.
    EXPECT_EQ(file["values"]["AmountDollars"], nlohmann::json({{"int", 120}}));
    EXPECT_EQ(file["values"]["vanta.input.bindings"]["string"], longText);
    // Printing 0.1f widened to double would give 0.10000000149011612, so the writer has to pick
    // the shortest text that reads back as the same float.
    EXPECT_NE(ReadText(path).find("\"float\": 0.1\n"), std::string::npos);
}

TEST_F(PreferencesTest, FileIsTheSameWhateverTheOrderOfSetting) {
    const std::vector<std::string> keys = {"zeta", "alpha", "Mid.key", "beta", "10", "9"};
    Preferences forward(PathIn("forward.json"));
    Preferences backward(PathIn("backward.json"));
    for (size_t i = 0; i < keys.size(); ++i)
        forward.SetInt(keys[i], static_cast<int>(i));
    // Counts down from 5 to 0 with an unsigned index. The test happens before the decrement takes
    // effect, so the loop ends without the body seeing a wrapped value.
    for (size_t i = keys.size(); i-- > 0;)
        backward.SetInt(keys[i], static_cast<int>(i));
    ASSERT_TRUE(forward.Save());
    ASSERT_TRUE(backward.Save());
    const std::string text = ReadText(PathIn("forward.json"));
    EXPECT_EQ(text, ReadText(PathIn("backward.json")));
    // Keys are ordered by bytes, not as numbers or without regard to case: "10" comes before "9"
    // because '1' is less than '9', and "Mid.key" before "alpha" because capitals precede small
    // letters in ASCII.
    EXPECT_LT(text.find("\"10\""), text.find("\"9\""));
    EXPECT_LT(text.find("\"Mid.key\""), text.find("\"alpha\""));
    EXPECT_LT(text.find("\"beta\""), text.find("\"zeta\""));
}

TEST_F(PreferencesTest, SaveWritesOnlyWhenSomethingChanged) {
    const std::string path = PathIn("prefs.json");
    Preferences prefs(path);
    EXPECT_FALSE(prefs.IsDirty());
    prefs.SetInt("a", 1);
    prefs.SetFloat("f", 0.0f);
    EXPECT_TRUE(prefs.IsDirty());
    ASSERT_TRUE(prefs.Save());
    EXPECT_FALSE(prefs.IsDirty());

    // Setting the value already held, or deleting a key that is not there, changes nothing.
    prefs.SetInt("a", 1);
    prefs.DeleteKey("nope");
    EXPECT_FALSE(prefs.IsDirty());

    // A clean store does not touch the disk: a file removed behind its back stays removed.
    fs::remove(path);
    // Save reports success here although the file is gone, because nothing is pending.
    EXPECT_TRUE(prefs.Save());
    EXPECT_FALSE(fs::exists(path));

    // -0.0 compares equal to 0.0 but is another value to keep.
    prefs.SetFloat("f", -0.0f);
    EXPECT_TRUE(prefs.IsDirty());
    ASSERT_TRUE(prefs.Save());
    // The default of 1.0f has its sign bit clear, so a lost key would fail the check as surely as
    // a lost sign.
    EXPECT_TRUE(std::signbit(Preferences(path).GetFloat("f", 1.0f)));

    Preferences unbacked;
    unbacked.SetInt("a", 1);
    // With no path there is nowhere to write, and Save still counts as a success.
    EXPECT_TRUE(unbacked.Save());
}

TEST_F(PreferencesTest, MissingFileOpensEmptyWithoutLogging) {
    LogCapture log;
    Preferences prefs;
    // Set before Open to show that opening a path drops the values held until then, even when no
    // file exists there.
    prefs.SetInt("stale", 1);
    EXPECT_TRUE(prefs.Open(PathIn("none.json")));
    EXPECT_EQ(prefs.Path(), PathIn("none.json"));
    EXPECT_FALSE(prefs.HasKey("stale"));
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(fs::exists(PathIn("none.json.bad")));
}

// One malformed file. The name becomes part of the test's name, so it must be unique and contain
// only letters and digits.
struct DamagedCase {
    const char* name;
    std::string text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// type. It prints just the name, as the text may be as large as the file size cap.
void PrintTo(const DamagedCase& c, std::ostream* out) {
    *out << c.name;
}

// Takes the temporary folder from PreferencesTest and adds the parameter, so each damaged text
// runs in a fresh folder.
class DamagedFileTest : public PreferencesTest,
                        public ::testing::WithParamInterface<DamagedCase> {};

// Open must report failure, log one error that names the path and move the file to .bad. The store
// then works as an empty one on the same path, and its next save yields a file that opens without
// complaint.
TEST_P(DamagedFileTest, IsMovedAsideAndTheStoreStartsEmpty) {
    const std::string path = PathIn("prefs.json");
    const std::string bad = path + ".bad";
    WriteText(path, GetParam().text);
    // An older .bad is already there, so the move has to replace it and must not fail or pick
    // another name.
    WriteText(bad, "an older damaged file");

    LogCapture log;
    Preferences prefs;
    EXPECT_FALSE(prefs.Open(path));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_NE(log.Lines()[0].text.find(path), std::string::npos);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(ReadText(bad), GetParam().text);
    // Values before the damaged one must not be half-loaded.
    EXPECT_FALSE(prefs.HasKey("good"));
    EXPECT_EQ(prefs.Path(), path);

    prefs.SetInt("after", 5);
    ASSERT_TRUE(prefs.Save());
    log.Clear();
    Preferences reopened;
    EXPECT_TRUE(reopened.Open(path));
    EXPECT_EQ(reopened.GetInt("after"), 5);
    EXPECT_TRUE(log.Lines().empty());
}

// A valid entry put ahead of the damage in most cases below. If the loader stored values while
// still parsing, the key would remain visible after the failure.
const std::string kGood = R"("good": {"int": 1})";

// Each case breaks one rule of the layout. Two need their numbers: 4294967296 is 2^32, which would
// wrap to 0 if cut to 32 bits, and 1e39 fits a double but lies above the largest float, about
// 3.4e38. The last case wraps a string of exactly kMaxFileBytes characters in JSON, so the file
// exceeds the cap by the length of the wrapping.
INSTANTIATE_TEST_SUITE_P(
    Preferences, DamagedFileTest,
    ::testing::Values(
        DamagedCase{"Empty", ""}, DamagedCase{"NotJson", "volume=0.5\n"},
        DamagedCase{"Truncated", R"({"format": 1, "values": {)" + kGood + R"(, "b": {"in)"},
        DamagedCase{"TopLevelArray", R"([{"format": 1}])"},
        DamagedCase{"NoFormat", R"({"values": {)" + kGood + "}}"},
        DamagedCase{"UnknownFormat", R"({"format": 2, "values": {)" + kGood + "}}"},
        DamagedCase{"ValuesNotObject", R"({"format": 1, "values": [1, 2]})"},
        DamagedCase{"EntryNotObject", R"({"format": 1, "values": {)" + kGood + R"(, "z": 3}})"},
        DamagedCase{"EntryWithTwoKinds",
                    R"({"format": 1, "values": {)" + kGood + R"(, "z": {"int": 1, "float": 2}}})"},
        DamagedCase{"UnknownKind",
                    R"({"format": 1, "values": {)" + kGood + R"(, "z": {"bool": true}}})"},
        DamagedCase{"IntHoldsString",
                    R"({"format": 1, "values": {)" + kGood + R"(, "z": {"int": "12"}}})"},
        DamagedCase{"IntHoldsFraction",
                    R"({"format": 1, "values": {)" + kGood + R"(, "z": {"int": 1.5}}})"},
        DamagedCase{"IntOutOfRange",
                    R"({"format": 1, "values": {)" + kGood + R"(, "z": {"int": 4294967296}}})"},
        DamagedCase{"FloatHoldsString",
                    R"({"format": 1, "values": {)" + kGood + R"(, "z": {"float": "0.5"}}})"},
        DamagedCase{"FloatOutOfRange",
                    R"({"format": 1, "values": {)" + kGood + R"(, "z": {"float": 1e39}}})"},
        DamagedCase{"StringHoldsNumber",
                    R"({"format": 1, "values": {)" + kGood + R"(, "z": {"string": 7}}})"},
        DamagedCase{"BytesAfterTheJson", R"({"format": 1, "values": {)" + kGood + "}} x"},
        DamagedCase{"NulsAfterTheJson",
                    R"({"format": 1, "values": {)" + kGood + "}}" + std::string(3, '\0')},
        DamagedCase{"KeyGivenTwice", R"({"format": 1, "values": {)" + kGood + ", " + kGood + "}}"},
        // Deep in a top-level key that is otherwise ignored.
        DamagedCase{"NestedTooDeep", R"({"format": 1, "values": {)" + kGood + R"(}, "extra": )" +
                                         std::string(300, '[') + std::string(300, ']') + "}"},
        DamagedCase{"LargerThanTheCap", R"({"format": 1, "values": {"good": {"string": ")" +
                                            std::string(Preferences::kMaxFileBytes, 'x') +
                                            R"("}}})"}),
    [](const ::testing::TestParamInfo<DamagedCase>& info) { return info.param.name; });

// What sits at the prefs path when it is not a regular file the game may read.
struct RefusedCase {
    // Used as the test name suffix, so letters and digits only.
    const char* name;
    // Makes the thing at `path`; returns a reason to skip, or empty.
    std::string (*make)(const fs::path& dir, const fs::path& path);
};
void PrintTo(const RefusedCase& c, std::ostream* out) {
    *out << c.name;
}

// Shares the temporary folder fixture, and the parameter's function builds the obstacle inside it.
class RefusedPathTest : public PreferencesTest,
                        public ::testing::WithParamInterface<RefusedCase> {};

// What identifies the thing at a path without following a link or reading it.
std::string Identity(const fs::path& path) {
    // lstat describes a link itself and not its target. Mode covers the file type and permissions,
    // the inode number reveals a replacement, and the size reveals most writes.
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return "missing";
    return std::to_string(st.st_mode) + ":" + std::to_string(st.st_ino) + ":" +
           std::to_string(st.st_size);
}

// Unlike a damaged file, such a path is neither moved aside nor replaced. Open fails with one
// error, the store keeps working in memory, and every Save here returns false.
TEST_P(RefusedPathTest, IsLeftUntouchedAndNeverSavedOver) {
    const fs::path path = dir_ / "prefs.json";
    const std::string skip = GetParam().make(dir_, path);
    // A non-empty reason means that this machine or user cannot build the obstacle, so the case is
    // skipped and not failed.
    if (!skip.empty()) GTEST_SKIP() << skip;
    // Taken after the obstacle is built and before Open, so a change made by either Open or Save
    // shows up in the later comparison.
    const std::string before = Identity(path);

    LogCapture log;
    Preferences prefs;
    EXPECT_FALSE(prefs.Open(path.string()));
    ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
    EXPECT_NE(log.Texts(LogLevel::Error)[0].find(path.string()), std::string::npos);
    EXPECT_EQ(prefs.Path(), path.string());

    // The game goes on with defaults, and saving never replaces what is there.
    EXPECT_EQ(prefs.GetInt("AmountDollars", -1), -1);
    prefs.SetInt("AmountDollars", 10);
    EXPECT_EQ(prefs.GetInt("AmountDollars"), 10);
    EXPECT_FALSE(prefs.Save());
    EXPECT_FALSE(prefs.Save());
    // Two refused saves give one warning, so a game that saves often does not flood its log.
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 1u);
    EXPECT_EQ(Identity(path), before);
    // symlink_status does not follow links, so even a dangling link at the .bad or .tmp name would
    // be noticed.
    EXPECT_FALSE(fs::exists(fs::symlink_status(path.string() + ".bad")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(path.string() + ".tmp")));
    // True only for the Folder case, where the file inside must have survived as well.
    if (fs::is_directory(fs::symlink_status(path))) {
        EXPECT_TRUE(fs::exists(path / "keep"));
    }
}

// These paths can hurt a reader that simply opens and reads. Opening a FIFO normally blocks until
// a writer arrives, /dev/zero never reaches an end, and two links that point at each other cannot
// be resolved.
INSTANTIATE_TEST_SUITE_P(
    Preferences, RefusedPathTest,
    ::testing::Values(RefusedCase{"Folder",
                                  [](const fs::path&, const fs::path& path) {
                                      fs::create_directories(path);
                                      // Gives the folder content, so that deleting or emptying it
                                      // would be detected.
                                      WriteText(path / "keep", "the player's other files");
                                      return std::string();
                                  }},
                      RefusedCase{"Fifo",
                                  [](const fs::path&, const fs::path& path) {
                                      return ::mkfifo(path.c_str(), 0644) == 0
                                                 ? std::string()
                                                 : std::string("mkfifo failed");
                                  }},
                      RefusedCase{"SymlinkToDevZero",
                                  [](const fs::path&, const fs::path& path) {
                                      fs::create_symlink("/dev/zero", path);
                                      return std::string();
                                  }},
                      RefusedCase{"SymlinkLoop",
                                  [](const fs::path& dir, const fs::path& path) {
                                      // Neither link has a real target: path leads to other, and
                                      // other leads back to path.
                                      fs::create_symlink(dir / "other", path);
                                      fs::create_symlink(path, dir / "other");
                                      return std::string();
                                  }},
                      RefusedCase{
                          "UnreadableFile",
                          [](const fs::path&, const fs::path& path) {
                              // The content is valid, so only the permissions can make Open fail.
                              // Had it been read anyway, the test would see 5 where it expects the
                              // default of -1.
                              WriteText(
                                  path,
                                  R"({"format": 1, "values": {"AmountDollars": {"int": 5}}})");
                              fs::permissions(path, fs::perms::none);
                              // Root reads through any permission bits.
                              if (std::ifstream(path).good())
                                  return std::string(
                                      "running with a user that reads any file (root?): "
                                      "permissions cannot make a file unreadable here");
                              return std::string();
                          }}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

TEST_F(PreferencesTest, OpeningClearsATemporaryFileLeftByAKilledSave) {
    const std::string path = PathIn("prefs.json");
    {
        Preferences prefs(path);
        prefs.SetInt("kept", 7);
        ASSERT_TRUE(prefs.Save());
    }
    // The first pass has a good file beside the leftover, the second has the leftover alone. The
    // order matters because the second pass deletes the file.
    for (bool withFile : {true, false}) {
        if (!withFile) fs::remove(path);
        WriteText(path + ".tmp", R"({"format": 1, "values": {"kept": {"in)");
        LogCapture log;
        Preferences prefs;
        EXPECT_TRUE(prefs.Open(path));
        EXPECT_FALSE(fs::exists(path + ".tmp")) << withFile;
        // The truncated leftover must never be taken as a source of values: the key comes from the
        // real file or not at all.
        EXPECT_EQ(prefs.GetInt("kept", -1), withFile ? 7 : -1);
        EXPECT_TRUE(log.Lines().empty());
    }
}

TEST_F(PreferencesTest, ReadsHandWrittenNumbersThatFitTheirKind) {
    // A person editing the file may write 1 for a float, or the shortest text of FLT_MAX.
    const std::string path = PathIn("prefs.json");
    // 3.4028235e38 read as a double is slightly above FLT_MAX, so a plain range check before
    // narrowing would refuse it, yet it rounds to FLT_MAX as a float. -2147483648 is the lowest
    // int.
    WriteText(path, R"({"format": 1, "values": {"f": {"float": 1}, "max": {"float": 3.4028235e38},
        "neg": {"int": -2147483648}}, "comment": "unknown top-level keys are ignored"})");
    Preferences prefs;
    ASSERT_TRUE(prefs.Open(path));
    EXPECT_EQ(prefs.GetFloat("f"), 1.0f);
    EXPECT_EQ(prefs.GetFloat("max"), FLT_MAX);
    EXPECT_EQ(prefs.GetInt("neg"), INT_MIN);
}

TEST_F(PreferencesTest, FailedSaveLogsAndLeavesTheOldFileAlone) {
    // A parent folder that is a regular file: the folder cannot be made.
    WriteText(PathIn("blocker"), "not a folder");
    const std::string goodPath = PathIn("good.json");
    {
        Preferences good(goodPath);
        good.SetInt("kept", 1);
        ASSERT_TRUE(good.Save());
    }
    // Kept as the reference that the failed saves below are compared with.
    const std::string goodText = ReadText(goodPath);
    {
        LogCapture log;
        const std::string path = PathIn("blocker/prefs.json");
        Preferences prefs(path);
        prefs.SetInt("kept", 2);
        EXPECT_FALSE(prefs.Save());
        // A failed save keeps the change pending, so a later Save tries again.
        EXPECT_TRUE(prefs.IsDirty());
        ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
        EXPECT_NE(log.Texts(LogLevel::Error)[0].find(path), std::string::npos);
        EXPECT_EQ(ReadText(goodPath), goodText);
    }
    {
        // The target itself exists but the temporary file beside it cannot be made.
        fs::create_directories(goodPath + ".tmp/occupied");
        LogCapture log;
        Preferences prefs(goodPath);
        prefs.SetInt("kept", 3);
        // The folder at the .tmp name has a child, so it can neither be opened for writing nor
        // deleted by a plain remove.
        EXPECT_FALSE(prefs.Save());
        EXPECT_TRUE(prefs.IsDirty());
        ASSERT_EQ(log.Texts(LogLevel::Error).size(), 1u);
        EXPECT_NE(log.Texts(LogLevel::Error)[0].find(goodPath), std::string::npos);
        EXPECT_EQ(ReadText(goodPath), goodText);
        // A second store can still open the path while the obstacle stands, and it sees the old
        // value.
        EXPECT_EQ(Preferences(goodPath).GetInt("kept"), 1);

        // Once the obstacle is gone the pending change still gets written.
        fs::remove_all(goodPath + ".tmp");
        EXPECT_TRUE(prefs.Save());
        EXPECT_EQ(Preferences(goodPath).GetInt("kept"), 3);
    }
}

TEST_F(PreferencesTest, RefusesValuesTheFileCannotHold) {
    const std::string path = PathIn("prefs.json");
    Preferences prefs(path);
    prefs.SetFloat("volume", 0.5f);
    LogCapture log;
    prefs.SetFloat("volume", std::numeric_limits<float>::quiet_NaN());
    prefs.SetFloat("other", std::numeric_limits<float>::infinity());
    // One warning for each refused value. JSON has no notation for NaN or infinity.
    EXPECT_EQ(log.Texts(LogLevel::Warning).size(), 2u);
    // A refused value leaves the earlier one in place and does not erase the key.
    EXPECT_EQ(prefs.GetFloat("volume"), 0.5f);
    EXPECT_FALSE(prefs.HasKey("other"));

    // Bytes that are not UTF-8 must not make the whole file unsavable or unreadable.
    prefs.SetString("name", "bad \xFF\xFE bytes");
    prefs.SetString("\xC3", "bad key");
    ASSERT_TRUE(prefs.Save());
    Preferences reopened;
    ASSERT_TRUE(reopened.Open(path));
    EXPECT_EQ(reopened.GetFloat("volume"), 0.5f);
    // Only the presence of the key is checked. What the invalid bytes turn into is left open here,
    // as is the fate of the invalid key.
    EXPECT_TRUE(reopened.HasKey("name"));
}

// Scoped change of an environment variable.
class EnvVar {
public:
    // A null value unsets the variable, which differs from setting it to an empty string. The old
    // value is copied because the pointer from getenv may not survive setenv. The name is kept as
    // a bare pointer, so it must outlive the object, as a literal does.
    EnvVar(const char* name, const char* value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value)
            ::setenv(name, value, 1);
        else
            ::unsetenv(name);
    }
    // Restores the earlier state, including the state of not being set at all. Nested objects
    // unwind in reverse order.
    ~EnvVar() {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    const char* name_;
    // Empty when the variable was unset before, as opposed to set to an empty string.
    std::optional<std::string> old_;
};

TEST(PreferencesPathTest, DefaultPathFollowsXdgThenHome) {
    {
        EnvVar home("HOME", "/home/player");
        EnvVar xdg("XDG_DATA_HOME", "/data/xdg");
        EXPECT_EQ(Preferences::DefaultPath("Acme", "Shooter"), "/data/xdg/Acme/Shooter/prefs.json");
    }
    // An unset, empty or relative XDG_DATA_HOME counts as not given, and the path then falls back
    // to .local/share under HOME.
    for (const char* xdgValue : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
        EnvVar home("HOME", "/home/player");
        // Built and destroyed on every pass, so one value does not carry over into the next.
        EnvVar xdg("XDG_DATA_HOME", xdgValue);
        EXPECT_EQ(Preferences::DefaultPath("Acme", "Shooter"),
                  "/home/player/.local/share/Acme/Shooter/prefs.json")
            << (xdgValue ? xdgValue : "(unset)");
    }
}

TEST(PreferencesPathTest, NamesCannotLeaveTheirFolder) {
    EnvVar xdg("XDG_DATA_HOME", "/data");
    struct Case {
        std::string name;
        std::string folder;
    };
    // Letters, digits, spaces, dots, dashes and underscores stay, and other characters become one
    // underscore each. The six signs after c give six underscores, while a two-byte accented
    // letter gives just one. An empty name, "." and ".." become "_", but dots inside a longer name
    // are kept, as the replaced slashes already make it a single folder.
    const std::vector<Case> cases = {
        {"My Studio-2_v1.0", "My Studio-2_v1.0"},
        {"", "_"},
        {".", "_"},
        {"..", "_"},
        {"../../etc", ".._.._etc"},
        {"/abs", "_abs"},
        {"a\\b:c*?\"<>|", "a_b_c______"},
        {"Soci\xC3\xA9t\xC3\xA9", "Soci_t_"},
        {"tab\there\nnul" + std::string(1, '\0'), "tab_here_nul_"},
    };
    // Every name is tried as the first folder and as the second, since both end up in the path.
    for (const Case& c : cases) {
        EXPECT_EQ(Preferences::DefaultPath(c.name, "P"), "/data/" + c.folder + "/P/prefs.json")
            << c.folder;
        EXPECT_EQ(Preferences::DefaultPath("C", c.name), "/data/C/" + c.folder + "/prefs.json")
            << c.folder;
    }
}

TEST_F(PreferencesTest, CurrentIsOneStoreThatSetCurrentPathLoads) {
    const std::string path = PathIn("current.json");
    {
        Preferences file(path);
        file.SetString("NameLoadingScene", "Level1");
        ASSERT_TRUE(file.Save());
    }
    // Loads the file at once, so the saved scene name is there without a separate Open.
    Preferences::SetCurrentPath(path);
    EXPECT_EQ(&Preferences::Current(), &Preferences::Current());
    EXPECT_EQ(Preferences::Current().Path(), path);
    EXPECT_EQ(Preferences::Current().GetString("NameLoadingScene"), "Level1");
    Preferences::Current().SetInt("AmountDollars", 40);
    ASSERT_TRUE(Preferences::Current().Save());
    // Reads through a separate store, which proves that the value reached the disk and not just
    // the shared object.
    EXPECT_EQ(Preferences(path).GetInt("AmountDollars"), 40);

    // Leave the shared store unbacked for the rest of the run.
    Preferences::SetCurrentPath("");
    // Switching paths drops the values in memory. The file saved above is not affected.
    EXPECT_FALSE(Preferences::Current().HasKey("AmountDollars"));
    EXPECT_TRUE(Preferences::Current().Path().empty());
}

// The child saves generation after generation until it is killed at a random moment; whatever
// moment that was, the file must hold one whole generation.
TEST_F(PreferencesTest, KillDuringSaveLeavesOneWholeGeneration) {
    constexpr int kRounds = 200;
    // Every key holds the same generation number, so a file mixed from two saves would show up as
    // keys that disagree.
    constexpr int kIntKeys = 200;
    constexpr int kStringKeys = 4;
    // The padding makes the four strings add about 6 KB to each file, which gives a kill more to
    // interrupt.
    auto text = [](int g) { return "generation " + std::to_string(g) + std::string(1500, '.'); };

    // The fixed seed repeats the same delay shares on each run, though the moment a kill lands
    // still depends on the machine.
    std::mt19937 random(20240601);
    std::uniform_real_distribution<double> delayShare(0.0, 1.0);
    std::vector<int> generations;

    for (int round = 0; round < kRounds; ++round) {
        // A new folder each round, so the first save always starts with no file present.
        const fs::path roundDir = dir_ / ("round" + std::to_string(round));
        const std::string path = (roundDir / "prefs.json").string();
        // Carries generation numbers from the child to the parent, one int for each finished save.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        // Read before the fork so that the child can compare against it. If the parent dies,
        // getppid changes and the child's loop ends.
        const pid_t parent = ::getpid();
        const auto started = std::chrono::steady_clock::now();
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child must leave through _exit. Returning from here would run the rest of the test
        // and the fixture's cleanup in a second process, deleting the folder the parent still
        // uses.
        if (child == 0) {
            ::close(ready[0]);
            Preferences prefs(path);
            for (int g = 0; ::getppid() == parent; ++g) {
                for (int k = 0; k < kIntKeys; ++k)
                    prefs.SetInt("key." + std::to_string(k), g);
                for (int s = 0; s < kStringKeys; ++s)
                    prefs.SetString("text" + std::to_string(s), text(g));
                // Exit codes 2 and 3 separate a failed save from a failed acknowledgement, and
                // they appear in the status the parent prints.
                if (!prefs.Save()) ::_exit(2);
                // Acknowledges each finished save with its generation.
                if (::write(ready[1], &g, sizeof g) != static_cast<ssize_t>(sizeof g)) ::_exit(3);
            }
            ::_exit(0);
        }

        ::close(ready[1]);
        // Stays at -1 if the child reports nothing.
        int acknowledged = -1;
        // Blocks until the first save is done. The parent has closed its own write end, so if the
        // child dies early the read returns 0 and does not hang.
        const ssize_t got = ::read(ready[0], &acknowledged, sizeof acknowledged);
        // The first save shows how slow this disk's fsync is; the delay spans about three saves
        // so that kills land inside writes, fsyncs and renames on fast and slow disks alike.
        using Micros = std::chrono::microseconds;
        // Includes the fork and the child's start, so it slightly overstates one save.
        const auto firstSave =
            std::chrono::duration_cast<Micros>(std::chrono::steady_clock::now() - started);
        // A first save of 2 ms gives a span of 6 ms. One of 30 ms would give 90 ms and is capped
        // at 50 ms, and a very fast one is raised to 1 ms.
        const auto span = std::clamp(3 * firstSave, Micros(1000), Micros(50000));
        std::this_thread::sleep_for(
            Micros(static_cast<long>(delayShare(random) * static_cast<double>(span.count()))));
        ::kill(child, SIGKILL);
        int status = 0;
        // Reaping comes before the checks below, so a failed check leaves no child running. It
        // also means that the last write end of the pipe is closed, which lets the loop that
        // drains it reach its end.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_EQ(got, static_cast<ssize_t>(sizeof acknowledged))
            << "round " << round << ": the child never finished its first save";
        // The rest of the acknowledgements; the last one is the newest save the child saw done.
        for (int next = 0; ::read(ready[0], &next, sizeof next) == sizeof next;)
            acknowledged = next;
        ::close(ready[0]);
        // A child that ended by itself would mean a failed save or write, not an interrupted one.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "round " << round << ": the child stopped by itself, status " << status;

        LogCapture log;
        Preferences prefs;
        // The kill may have left a temporary file behind, and Open has to succeed regardless.
        ASSERT_TRUE(prefs.Open(path)) << "round " << round;
        ASSERT_TRUE(prefs.HasKey("key.0")) << "round " << round;
        const int g = prefs.GetInt("key.0", -1);
        // A save reported done must survive; only the one in flight may be missing.
        ASSERT_GE(g, acknowledged) << "round " << round << ": rolled back past a finished save";
        // The child can be killed after a save has finished but before it is acknowledged. With 12
        // as the last acknowledgement, the file may hold 12 or 13 and nothing else.
        ASSERT_LE(g, acknowledged + 1) << "round " << round;
        for (int k = 0; k < kIntKeys; ++k)
            ASSERT_EQ(prefs.GetInt("key." + std::to_string(k), -1), g) << "round " << round;
        // The strings must match the generation found in key.0, which ties both kinds of value to
        // the same save.
        for (int s = 0; s < kStringKeys; ++s)
            ASSERT_EQ(prefs.GetString("text" + std::to_string(s)), text(g)) << "round " << round;
        generations.push_back(g);
        fs::remove_all(roundDir);
    }

    // Kills have to land at different points, not all before or after the same save.
    std::sort(generations.begin(), generations.end());
    // unique merges only neighbouring equal values, hence the sort before it. The check asks for
    // at least three different generations over all rounds.
    EXPECT_GT(std::unique(generations.begin(), generations.end()) - generations.begin(), 2);
}

}  // namespace
}  // namespace fps
