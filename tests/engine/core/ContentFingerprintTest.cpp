// The content fingerprint: a running hash of the content files a run read.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/JsonFile.h"
#include "engine/core/LoadContext.h"
#include "tests/harness/TestWorld.h"

namespace fps::test {
namespace {

class ContentFingerprintTest : public ::testing::Test {
protected:
    // GoogleTest makes a new fixture object for each test, so each one gets its own directory from
    // the member initializer and removes it here.
    void TearDown() override { RemoveTree(dir); }
    std::string Write(const std::string& name, const std::string& bytes) {
        const std::string path = dir + "/" + name;
        // The temporary stream closes at the end of this statement, so the bytes are written out
        // before the path is returned. Binary mode keeps line ends from being translated.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The fingerprint after reading `paths` in order from a fresh start.
    static std::uint64_t AfterReading(const std::vector<std::string>& paths) {
        ResetContentFingerprint();
        for (const std::string& p : paths) {
            std::string text;
            // The text is dropped: the read matters only for what it adds to the running hash.
            ReadTextFile(p, text);
        }
        return ContentFingerprint();
    }
    std::string dir = MakeTempDir();
};

TEST_F(ContentFingerprintTest, FollowsTheBytesAndTheOrderOfTheFilesRead) {
    const std::string a = Write("a.txt", "ab"), b = Write("b.txt", "c");
    // "a" then "bc" joins to the same "abc" as "ab" then "c", so only a hash that also takes in
    // where each file ends can tell the pairs apart.
    const std::string a2 = Write("a2.txt", "a"), b2 = Write("b2.txt", "bc");
    const std::string same = Write("same.txt", "ab");
    const std::uint64_t ab = AfterReading({a, b});
    EXPECT_EQ(AfterReading({a, b}), ab);
    EXPECT_NE(AfterReading({b, a}), ab) << "the order counts";
    EXPECT_NE(AfterReading({a2, b2}), ab) << "the same bytes cut elsewhere";
    EXPECT_NE(AfterReading({a}), ab);
    EXPECT_EQ(AfterReading({same, b}), ab) << "the bytes count, not the path";
    ResetContentFingerprint();
    const std::uint64_t fresh = ContentFingerprint();
    EXPECT_NE(AfterReading({a}), fresh);
}

TEST_F(ContentFingerprintTest, CountsContentReadsOnly) {
    const std::string json = Write("scene.json", "{\"objects\": []}");
    const std::string other = Write("prefs.json", "{\"volume\": 1}");
    ResetContentFingerprint();
    const std::uint64_t fresh = ContentFingerprint();
    // Failed reads and plain file reads (preferences, recordings) leave it.
    nlohmann::json j;
    LoadError e;
    EXPECT_FALSE(ReadJsonFile(dir + "/missing.json", j, e));
    // The path is a directory, which exists but cannot be read as a file.
    EXPECT_FALSE(ReadJsonFile(dir, j, e));
    std::string text, reason;
    EXPECT_EQ(ReadRegularFile(other, 1024, text, reason), FileReadStatus::Ok);
    EXPECT_EQ(ContentFingerprint(), fresh);
    // Content read as JSON, as text or as another content file counts.
    ASSERT_TRUE(ReadJsonFile(json, j, e));
    const std::uint64_t afterJson = ContentFingerprint();
    EXPECT_NE(afterJson, fresh);
    EXPECT_EQ(ReadContentFile(other, 1024, text, reason), FileReadStatus::Ok);
    EXPECT_NE(ContentFingerprint(), afterJson);
    // Reading both files again as plain text from a reset gives the value reached above through
    // ReadJsonFile and ReadContentFile. The fingerprint thus depends on the bytes and their order,
    // not on which content reader was used.
    EXPECT_EQ(AfterReading({json, other}), ContentFingerprint());
}

}  // namespace
}  // namespace fps::test
