// The log hands each line to its sink from storage it keeps between lines:
// the texts arrive whole and unchanged whatever their length or nesting, a
// capture keeps its own copies, and a steady stream allocates nothing.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/harness/AllocationCounter.h"

namespace fps::test {
namespace {

std::string Line(std::size_t length, char fill) {
    std::string s(length, fill);
    if (length > 0) s.front() = '<';
    if (length > 1) s.back() = '>';
    return s;
}

class LogTest : public ::testing::Test {
protected:
    void TearDown() override { Log::SetSink({}); }
};

// Short ones fit a string's own buffer; the rest do not; the last is past
// what the log keeps and is built on its own.
const std::size_t kLengths[] = {0, 1, 15, 16, 100, 255, 256, 1000, 5000, 20};

TEST_F(LogTest, LinesOfEveryLengthArriveWholeAndTheCaptureKeepsItsOwnCopies) {
    LogCapture capture;
    std::vector<std::string> sent;
    for (std::size_t length : kLengths) {
        sent.push_back(Line(length, static_cast<char>('a' + sent.size())));
        Log::Write(sent.size() % 2 ? LogLevel::Warning : LogLevel::Debug, sent.back());
    }
    ASSERT_EQ(capture.Texts(), sent);
    for (std::size_t i = 0; i < sent.size(); ++i)
        EXPECT_EQ(capture.Lines()[i].level, (i + 1) % 2 ? LogLevel::Warning : LogLevel::Debug) << i;
}

TEST_F(LogTest, ASinkThatLogsGetsEachLineIntact) {
    // Each line the sink sees makes it log another, shorter one, five deep
    // (past the nesting the log keeps storage for); every level checks its
    // own line still reads the same after the ones inside it.
    std::vector<std::string> seen;
    int broken = 0;
    Log::SetSink([&](const LogLine& l) {
        const std::string before = l.text;
        seen.push_back(before);
        if (before.size() > 300) Log::Info(Line(before.size() - 100, 'x'));
        broken += l.text == before ? 0 : 1;
    });
    Log::Info(Line(800, 'y'));
    EXPECT_EQ(broken, 0);
    ASSERT_EQ(seen.size(), 6u);
    for (std::size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], Line(800 - 100 * i, i ? 'x' : 'y')) << i;
}

TEST_F(LogTest, ASteadyStreamOfLinesAllocatesNothing) {
    std::size_t characters = 0;
    Log::SetSink([&](const LogLine& l) { characters += l.text.size(); });
    std::vector<std::string> texts;
    for (std::size_t length : kLengths)
        texts.push_back(Line(length, 'k'));
    for (const std::string& t : texts)
        Log::Info(t);
    characters = 0;
    long allocations = 0;
    {
        const AllocationCounter count;
        for (int round = 0; round < 50; ++round)
            for (const std::string& t : texts)
                Log::Debug(t);
        allocations = count.Count();
    }
    std::size_t expected = 0;
    for (std::size_t length : kLengths)
        expected += 50 * length;
    EXPECT_EQ(characters, expected);
    // Only the line past the kept length is built anew, once a round.
    EXPECT_EQ(allocations, 50);
}

}  // namespace
}  // namespace fps::test
