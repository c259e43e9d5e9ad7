// One engine program as a match runs it: a child process in a working
// folder of its own (the engine may write there), spoken to line by line.
// Information lines (MESSAGE, DEBUG) are skipped where an answer is read;
// the last search information line is kept for whoever wants the score.
// POSIX.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "harness/interactive_engine.h"
#include "harness/openings.h"
#include "harness/temp_directory.h"

namespace morrow::match {

// Stones and openings as the harness reads and writes them.
using harness::fitsBoard;
using harness::formatStones;
using harness::Opening;
using harness::OpeningsRead;
using harness::parseOpening;
using harness::Point;
using harness::readOpenings;

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// The words of an engine command line: split at blanks, with single or
// double quotes keeping blanks inside a word. Since the engine runs in a
// folder of its own, paths are made absolute against the caller's folder:
// the program when it names a folder, the word after WEIGHTS or DATABASE (in
// any case: this engine's words that take a file), and any other word with
// a '/' that names a file or folder there.
std::vector<std::string> splitCommandLine(std::string_view commandLine);

struct Reply {
    // Interrupted: the tool caught an interrupt (harness/interrupt.h) while waiting.
    enum class Kind { Line, Crash, Silence, Interrupted };
    Kind kind = Kind::Silence;
    std::string line;  // the answer, trimmed, when kind is Line
};

class EnginePlayer {
public:
    // name tells the engine's lines on standard error apart ("first").
    explicit EnginePlayer(std::vector<std::string> commandLine, std::string name = "engine");
    ~EnginePlayer();
    EnginePlayer(const EnginePlayer&) = delete;
    EnginePlayer& operator=(const EnginePlayer&) = delete;

    // Starts the program (ending a previous process first) in a fresh folder
    // and asks ABOUT. Empty when it answered within the time given, else why
    // it cannot play: it does not start or answer, or the weight file its
    // WEIGHTS word names cannot be read, by this tool beforehand or by the
    // engine (which says so on standard error and would play its built-in
    // network instead).
    std::string start(milliseconds answerTime);
    const std::string& about() const { return about_; }

    void send(std::string_view line);

    // The next answer that is not an information line, or how the wait
    // ended: the process closed its output (crash) or the deadline passed.
    Reply readReply(Clock::time_point deadline);

    // An answer the engine printed unasked (not an information line), if
    // one is waiting now.
    std::optional<std::string> unaskedLine();

    // The last "MESSAGE depth ..." line read since the last call of send.
    const std::string& lastSearchInformation() const { return lastSearchInformation_; }

    // The process must be started anew before it plays again: it crashed,
    // fell silent or printed something that is not an answer.
    void markBroken() { broken_ = true; }
    bool broken() const { return broken_; }

    // Sends END and waits for the process to exit; true when it exited with
    // status 0 in time. A process that does not is killed.
    bool end(milliseconds exitTime);

private:
    // The engine's standard error goes to a file beside its working folder.
    // What it wrote there since the last call is passed on to this tool's
    // standard error, each line after the engine's name, and returned.
    std::string passOnErrors();

    std::vector<std::string> commandLine_;
    std::string name_;
    std::unique_ptr<harness::TempDirectory> folder_;
    std::uintmax_t errorBytesRead_ = 0;
    std::unique_ptr<harness::InteractiveEngine> process_;
    std::string about_;
    std::string lastSearchInformation_;
    bool broken_ = false;
};

// START on a size x size board; true when the engine answers OK in time.
// Otherwise the reply tells how it failed.
bool startGame(EnginePlayer& player, int size, Clock::time_point deadline, Reply& reply);

// The stones played so far as a BOARD command for the player whose turn it
// is: the stones alternate in colour, and the mover's own ones are 1.
void sendBoard(EnginePlayer& player, const std::vector<Point>& stones);

// The score word of a search information line as printed: N from "... ev N ...",
// "+M7" or "-M7" for a proven result; empty when the line has none.
std::string_view scoreWordOf(std::string_view searchInformation);

// A score from a search information line, "... ev N ...", in the units the
// engine prints; nothing when the line has none or gives a mate ("ev +M7").
std::optional<int> evaluationOf(std::string_view searchInformation);

}  // namespace morrow::match
