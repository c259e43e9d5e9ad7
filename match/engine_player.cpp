/*
 * Runs one engine as a child process, passes it commands and sorts what comes back into answers,
 * crashes and silence. start has to come first, since send and readReply use the process it
 * creates. readReply skips information lines but keeps the latest search line, which stays until
 * the next send. The free functions at the end build START and BOARD from these calls and cut the
 * score out of a kept search line.
 */
#include "match/engine_player.h"

#include <filesystem>

#include "harness/child_process.h"
#include "harness/number_text.h"

namespace morrow::match {

namespace {

std::string_view trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    const std::size_t last = text.find_last_not_of(" \t\r");
    return text.substr(first, last - first + 1);
}

bool isInformationLine(std::string_view line) { return line.starts_with("MESSAGE") || line.starts_with("DEBUG"); }

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
    // Tells a word that has begun from none, which the length of word cannot: a "" b gives three
    // words, the second one empty. A quote left open runs to the end of the text.
    bool inWord = false;
    char quote = 0;
    for (const char c : commandLine) {
        if (quote != 0) {
            if (c == quote) {
                quote = 0;
            } else {
                word += c;
            }
        } else if (c == '"' || c == '\'') {
            quote = c;
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            // A moved-from string has no promised content, so it is emptied before the next word.
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (inWord) words.push_back(std::move(word));
    // Only a name with a slash is a path. In /home, "./engine" becomes "/home/engine", while a
    // bare "engine" stays as it is.
    if (!words.empty() && words[0].find('/') != std::string::npos)
        words[0] = std::filesystem::absolute(words[0]).lexically_normal().string();
    return words;
}

EnginePlayer::EnginePlayer(std::vector<std::string> commandLine) : commandLine_(std::move(commandLine)) {}

EnginePlayer::~EnginePlayer() {
    process_.reset();  // kills a process still running before its folder goes
    folder_.reset();
}

bool EnginePlayer::start(milliseconds answerTime) {
    // The old process has to go first, because the next line replaces the folder it runs in.
    process_.reset();
    folder_ = std::make_unique<harness::TempDirectory>();
    process_ = std::make_unique<harness::InteractiveEngine>(
        harness::startChildProcess(commandLine_, folder_->path()));
    broken_ = false;
    if (!process_->started()) return false;
    send("ABOUT");
    const Reply reply = readReply(Clock::now() + answerTime);
    if (reply.kind != Reply::Kind::Line) return false;
    about_ = reply.line;
    return true;
}

void EnginePlayer::send(std::string_view line) {
    // A score read after this call then belongs to the search this command began, not to an
    // earlier one.
    lastSearchInformation_.clear();
    process_->send(line);
}

Reply EnginePlayer::readReply(Clock::time_point deadline) {
    // The deadline is a fixed moment, so skipped information lines do not lengthen the wait.
    for (;;) {
        const std::optional<std::string> read = process_->readLine(deadline);
        if (!read) return {process_->outputClosed() ? Reply::Kind::Crash : Reply::Kind::Silence, {}};
        const std::string_view line = trimmed(*read);
        if (line.starts_with("MESSAGE depth ")) lastSearchInformation_ = line;
        if (!isInformationLine(line)) return {Reply::Kind::Line, std::string(line)};
    }
}

std::optional<std::string> EnginePlayer::unaskedLine() {
    const Reply reply = readReply(Clock::now());
    if (reply.kind != Reply::Kind::Line) return std::nullopt;
    return reply.line;
}

bool EnginePlayer::end(milliseconds exitTime) {
    if (!process_) return true;
    process_->send("END");
    const int status = process_->waitForExit(exitTime);
    process_.reset();
    return status == 0;
}

bool startGame(EnginePlayer& player, int size, Clock::time_point deadline, Reply& reply) {
    player.send("START " + std::to_string(size));
    reply = player.readReply(deadline);
    return reply.kind == Reply::Kind::Line && reply.line == "OK";
}

void sendBoard(EnginePlayer& player, const std::vector<Point>& stones) {
    player.send("BOARD");
    // Counts from the end, so that the last stone is the opponent's whatever the number: of three
    // stones the distances 3, 2, 1 give 2, 1, 2.
    for (std::size_t i = 0; i < stones.size(); ++i)
        player.send(std::to_string(stones[i].x) + "," + std::to_string(stones[i].y) + "," +
                    ((stones.size() - i) % 2 == 0 ? "1" : "2"));
    player.send("DONE");
}

std::string_view scoreWordOf(std::string_view searchInformation) {
    const std::size_t at = searchInformation.find(" ev ");
    if (at == std::string_view::npos) return {};
    // Skips the four characters of " ev ". The result is a view into the argument and lasts only
    // as long as that text.
    const std::string_view rest = searchInformation.substr(at + 4);
    return rest.substr(0, rest.find(' '));
}

std::optional<int> evaluationOf(std::string_view searchInformation) {
    return harness::readNumber<int>(scoreWordOf(searchInformation));
}

}  // namespace morrow::match
