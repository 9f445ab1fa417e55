// The local analytics file: its folder, its sequence numbers and hostile paths.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/platform/AnalyticsSink.h"
#include "tests/harness/TestWorld.h"

namespace {

class AnalyticsSinkTest : public ::testing::Test {
protected:
    void TearDown() override { fps::test::RemoveTree(dir); }
    // The "seq" of every line of `path`; a line that is not JSON reads -1.
    static std::vector<long long> Seqs(const std::string& path) {
        std::vector<long long> out;
        std::ifstream in(path);
        for (std::string l; std::getline(in, l);) {
            const auto j = nlohmann::json::parse(l, nullptr, false);
            out.push_back(j.is_object() && j.contains("seq") ? j["seq"].get<long long>() : -1);
        }
        return out;
    }
    static void Run(const std::string& path, int events) {
        fps::AnalyticsSink sink(path);
        for (int i = 0; i < events; ++i)
            sink.Write("level_up", nullptr);
    }
    std::string dir = fps::test::MakeTempDir();
};

TEST_F(AnalyticsSinkTest, AFirstRunMakesTheFolderAndKeepsItsFirstEvents) {
    const std::string path =
        fps::AnalyticsSink::PathBesidePreferences(dir + "/Company/Game/prefs.json");
    Run(path, 2);
    EXPECT_EQ(Seqs(path), (std::vector<long long>{0, 1}));
}

TEST_F(AnalyticsSinkTest, SequenceNumbersGoOnFromTheLastLineOfEarlierRuns) {
    const std::string path = dir + "/analytics.jsonl";
    Run(path, 3);
    Run(path, 2);
    Run(path, 1);
    EXPECT_EQ(Seqs(path), (std::vector<long long>{0, 1, 2, 3, 4, 5}));

    // A run that stopped mid-line: the next line starts on its own and
    // counts on from the last whole one.
    std::ofstream(path, std::ios::app) << R"({"event":"lev)";
    Run(path, 1);
    EXPECT_EQ(Seqs(path), (std::vector<long long>{0, 1, 2, 3, 4, 5, -1, 6}));
}

TEST_F(AnalyticsSinkTest, OnlyTheTailOfALongFileIsReadForTheNextNumber) {
    const std::string path = dir + "/analytics.jsonl";
    {
        // Far longer than the tail read, numbered 0 to 199.
        std::ofstream out(path);
        const std::string pad(1000, 'x');
        for (int i = 0; i < 200; ++i)
            out << R"({"event":"pad","params":{"p":")" << pad << R"("},"seq":)" << i << "}\n";
    }
    ASSERT_GT(std::ifstream(path, std::ios::ate).tellg(), 2 * fps::AnalyticsSink::kTailBytes);
    Run(path, 1);
    EXPECT_EQ(Seqs(path).back(), 200);
}

TEST_F(AnalyticsSinkTest, APathThatIsNoRegularFileDropsEventsWithoutStalling) {
    const std::string folder = dir + "/folder.jsonl";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    const std::string fifo = dir + "/fifo.jsonl";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {folder, fifo}) {
        SCOPED_TRACE(path);
        Run(path, 2);
        struct stat st {};
        ASSERT_EQ(::stat(path.c_str(), &st), 0);
        EXPECT_FALSE(S_ISREG(st.st_mode));
    }
}

}  // namespace
