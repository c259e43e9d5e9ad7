// The opening maker's judgement of a search's score, and the whole maker
// through the real engine: openings taken from a file, a confirming search,
// a proven opening dropped.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "harness/openings.h"
#include "harness/temp_directory.h"
#include "match/opening_maker.h"

namespace morrow::match {
namespace {

TEST(OpeningJudgement, ScoreWordSeenFromBlackAgainstTheWindow) {
    const BlackScoreWindow window{-120, -40};
    struct Case {
        const char* word;
        std::size_t stones;  // black moves after an even number
        ScoreVerdict verdict;
    };
    const Case cases[] = {
        {"-80", 4, ScoreVerdict::InWindow},          // black to move, its own score
        {"80", 3, ScoreVerdict::InWindow},           // white to move: black's score is -80
        {"-40", 2, ScoreVerdict::InWindow},          // the window's ends are in it
        {"120", 5, ScoreVerdict::InWindow},
        {"-121", 2, ScoreVerdict::BelowWindow},
        {"121", 5, ScoreVerdict::BelowWindow},
        {"-39", 4, ScoreVerdict::AboveWindow},
        {"-80", 3, ScoreVerdict::AboveWindow},       // white behind: black +80
        {"+M7", 4, ScoreVerdict::ProvenForBlack},    // the side to move wins
        {"+M7", 3, ScoreVerdict::ProvenForWhite},
        {"-M2", 4, ScoreVerdict::ProvenForWhite},    // the side to move loses
        {"-M0", 5, ScoreVerdict::ProvenForBlack},
        {"", 3, ScoreVerdict::NoScore},              // no search line
        {"M7", 3, ScoreVerdict::NoScore},
        {"+M", 3, ScoreVerdict::NoScore},
        {"-8x", 3, ScoreVerdict::NoScore},
    };
    for (const Case& c : cases)
        EXPECT_EQ(judgeScore(c.word, c.stones, window), c.verdict) << c.word << " after " << c.stones << " stones";
}

// Two openings from a file, confirmed by a short timed search with a
// window wide enough for any plain score: the quiet one is kept, the one
// where black to move has an open four is proven and dropped.
TEST(OpeningMaker, ConfirmationKeepsTheQuietOpeningOfAFileAndDropsTheProvenOne) {
    harness::TempDirectory folder;
    const std::string candidates = folder.file("candidates.txt");
    std::ofstream(candidates) << "# a quiet start, then black's open four\n"
                                 "7,7 8,8 6,8\n"
                                 "5,7 5,10 6,7 8,10 7,7 10,12 8,7 12,12\n";
    OpeningMakerSettings settings;
    settings.engine = MORROW_ENGINE_PATH;
    settings.outputPath = folder.file("kept.txt");
    settings.candidatesPath = candidates;
    settings.commandLine = "morrow-match --make-openings ...";
    settings.count = 2;
    settings.depth = 0;
    settings.confirmMs = 200;
    settings.confirmWindow = {-30000, 30000};
    testing::internal::CaptureStdout();
    EXPECT_EQ(makeOpenings(settings), 1);  // one kept of the two asked for
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("2 searched"), std::string::npos) << output;
    EXPECT_NE(output.find("proven for black 1, proven for white 0"), std::string::npos) << output;

    std::ifstream kept(settings.outputPath);
    const harness::OpeningsRead read = harness::readOpenings(kept, settings.size);
    ASSERT_EQ(read.openings.size(), 1u);
    EXPECT_EQ(harness::formatStones(read.openings[0]), "7,7 8,8 6,8");
    std::ifstream header(settings.outputPath);
    std::vector<std::string> comments;
    for (std::string line; std::getline(header, line);)
        if (line.starts_with("#")) comments.push_back(line);
    ASSERT_FALSE(comments.empty());
    EXPECT_NE(comments[1].find("from the openings of " + candidates), std::string::npos) << comments[1];
    EXPECT_EQ(comments.back(), "# morrow-match --make-openings ...");
}

}  // namespace
}  // namespace morrow::match
