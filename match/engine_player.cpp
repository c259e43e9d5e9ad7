/*
 * Turns a command line into words, runs the engine they name as a child process and exchanges
 * lines with it. start must have launched the process before send or readReply is used, since both
 * go straight through process_. Each send clears the kept search line and readReply fills it
 * again, so a score belongs to the latest command. Standard error takes another path: it gathers
 * in a file in the temporary folder, which passOnErrors reads piece by piece, so that folder has
 * to outlive the process and the last read.
 */
#include "match/engine_player.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

#include "harness/child_process.h"
#include "harness/interrupt.h"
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

std::string upperCased(std::string word) {
    for (char& c : word) c = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    return word;
}

bool isWordTakingAFile(const std::string& word) {
    const std::string upper = upperCased(word);
    return upper == "WEIGHTS" || upper == "DATABASE";
}

std::string absolutePath(const std::string& path) { return std::filesystem::absolute(path).lexically_normal().string(); }

// Why a weight file named after WEIGHTS cannot be used; empty when every one can be read.
std::string unreadableWeights(const std::vector<std::string>& words) {
    // Word 0 is the program, so the search starts behind it. A WEIGHTS at the very end has no file
    // after it and is left to the engine.
    for (std::size_t i = 1; i + 1 < words.size(); ++i) {
        if (upperCased(words[i]) == "WEIGHTS" && !std::ifstream(words[i + 1], std::ios::binary))
            return "cannot read its weight file " + words[i + 1];
    }
    return {};
}

// The engine's refusal of its weight file: "WEIGHTS path: reason; ...".
std::string weightsRefusalIn(const std::string& errors) {
    for (std::size_t at = 0; at < errors.size();) {
        // Without a newline find gives npos, which min cuts to the size; at then moves past the
        // end and the loop stops after an unfinished last line.
        const std::size_t end = std::min(errors.find('\n', at), errors.size());
        const std::string_view line = std::string_view(errors).substr(at, end - at);
        if (line.starts_with("WEIGHTS ")) return std::string(line);
        at = end + 1;
    }
    return {};
}

}  // namespace

std::vector<std::string> splitCommandLine(std::string_view commandLine) {
    std::vector<std::string> words;
    std::string word;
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
            // A quote alone opens a word, so "" yields an empty word. Quotes may also sit inside
            // one: a"b c"d becomes the single word ab cd.
            inWord = true;
        } else if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    // The text may end without a blank, so the last word is stored here; a quote left open runs to
    // the end of the text.
    if (inWord) words.push_back(std::move(word));
    // A bare program name has no folder to resolve and stays as typed.
    if (!words.empty() && words[0].find('/') != std::string::npos) words[0] = absolutePath(words[0]);
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::error_code error;
        const bool takesAFile = isWordTakingAFile(words[i - 1]);
        // The word after WEIGHTS or DATABASE is made absolute even when no such file exists, while
        // another word must exist, so that an option merely containing a '/' is not rewritten. The
        // error_code form of exists reports a failure as false instead of throwing.
        if (takesAFile || (words[i].find('/') != std::string::npos && std::filesystem::exists(words[i], error)))
            words[i] = absolutePath(words[i]);
    }
    return words;
}

EnginePlayer::EnginePlayer(std::vector<std::string> commandLine, std::string name)
    : commandLine_(std::move(commandLine)), name_(std::move(name)) {}

EnginePlayer::~EnginePlayer() {
    process_.reset();  // kills a process still running before its folder goes
    passOnErrors();
    folder_.reset();
}

std::string EnginePlayer::start(milliseconds answerTime) {
    // The old process goes first, then its last errors are read, and only then may folder_ be
    // replaced, because that deletes the file they are in.
    process_.reset();
    passOnErrors();
    if (std::string problem = unreadableWeights(commandLine_); !problem.empty()) return problem;
    folder_ = std::make_unique<harness::TempDirectory>();
    // The new folder gets a new error file, so reading starts again at its first byte.
    errorBytesRead_ = 0;
    const std::filesystem::path work = folder_->path() / "engine";
    std::filesystem::create_directory(work);
    harness::ChildOptions options;
    options.errorFile = folder_->path() / "stderr.txt";
    options.ignoreInterrupt = harness::interruptCaught();
    process_ = std::make_unique<harness::InteractiveEngine>(harness::startChildProcess(commandLine_, work, options));
    broken_ = false;
    if (!process_->started()) return "does not start";
    send("ABOUT");
    const Reply reply = readReply(Clock::now() + answerTime);
    // The engine chooses its evaluation before it reads a command, so a
    // refusal of its weight file is written by now.
    const std::string errors = passOnErrors();
    // The refusal is checked before the reply, because an engine that refused its weights can
    // still answer ABOUT and would otherwise pass as ready.
    if (std::string refusal = weightsRefusalIn(errors); !refusal.empty()) return "refuses its weight file: " + refusal;
    if (reply.kind != Reply::Kind::Line)
        return "does not answer ABOUT within " + std::to_string(answerTime.count()) + " ms";
    about_ = reply.line;
    return {};
}

std::string EnginePlayer::passOnErrors() {
    if (!folder_) return {};
    std::ifstream file(folder_->path() / "stderr.txt", std::ios::binary);
    // Only what was added since the last call is read: after 120 bytes passed on, reading starts
    // at offset 120, and 30 new bytes move it to 150.
    file.seekg(static_cast<std::streamoff>(errorBytesRead_));
    const std::string errors(std::istreambuf_iterator<char>(file), {});
    errorBytesRead_ += errors.size();
    for (std::size_t at = 0; at < errors.size();) {
        const std::size_t end = std::min(errors.find('\n', at), errors.size());
        std::cerr << name_ << " engine: " << std::string_view(errors).substr(at, end - at) << "\n";
        at = end + 1;
    }
    std::cerr << std::flush;
    return errors;
}

void EnginePlayer::send(std::string_view line) {
    // An engine that prints no search line for this command then has an empty score instead of the
    // one from its previous move.
    lastSearchInformation_.clear();
    process_->send(line);
}

Reply EnginePlayer::readReply(Clock::time_point deadline) {
    for (;;) {
        // The wait goes in slices, so that an interrupt the tool caught ends it.
        const std::optional<std::string> read = process_->readLine(std::min(deadline, Clock::now() + milliseconds(100)));
        if (!read) {
            // A closed output is tested first, so a process that ended counts as a crash even when
            // the deadline has passed or an interrupt came in too. If none of the three holds,
            // just one slice of the wait ran out.
            if (process_->outputClosed()) return {Reply::Kind::Crash, {}};
            if (harness::interrupted()) return {Reply::Kind::Interrupted, {}};
            if (Clock::now() >= deadline) return {Reply::Kind::Silence, {}};
            continue;
        }
        const std::string_view line = trimmed(*read);
        if (line.starts_with("MESSAGE depth ")) lastSearchInformation_ = line;
        if (!isInformationLine(line)) return {Reply::Kind::Line, std::string(line)};
    }
}

std::optional<std::string> EnginePlayer::unaskedLine() {
    // With a deadline of now the wait ends as soon as no line is ready. A crash or silence gives
    // nothing here, just like an engine that is properly quiet.
    const Reply reply = readReply(Clock::now());
    if (reply.kind != Reply::Kind::Line) return std::nullopt;
    return reply.line;
}

bool EnginePlayer::end(milliseconds exitTime) {
    if (!process_) return true;
    // This goes to the process directly, not through send, so the last search line survives the
    // end of the engine.
    process_->send("END");
    const int status = process_->waitForExit(exitTime);
    process_.reset();
    passOnErrors();
    return status == 0;
}

bool startGame(EnginePlayer& player, int size, Clock::time_point deadline, Reply& reply) {
    player.send("START " + std::to_string(size));
    reply = player.readReply(deadline);
    return reply.kind == Reply::Kind::Line && reply.line == "OK";
}

void sendBoard(EnginePlayer& player, const std::vector<Point>& stones) {
    player.send("BOARD");
    // The last stone belongs to the opponent of the side to move, so colours are counted back from
    // the end. With three stones, size minus i is 3, 2, 1, which gives 2, 1, 2.
    for (std::size_t i = 0; i < stones.size(); ++i)
        player.send(std::to_string(stones[i].x) + "," + std::to_string(stones[i].y) + "," +
                    ((stones.size() - i) % 2 == 0 ? "1" : "2"));
    player.send("DONE");
}

std::string_view scoreWordOf(std::string_view searchInformation) {
    const std::size_t at = searchInformation.find(" ev ");
    if (at == std::string_view::npos) return {};
    // Skips the four characters of " ev ", so "MESSAGE depth 9 ev 12 n 5" gives "12". The result
    // is a view into the argument and is valid only as long as that text.
    const std::string_view rest = searchInformation.substr(at + 4);
    return rest.substr(0, rest.find(' '));
}

std::optional<int> evaluationOf(std::string_view searchInformation) {
    return harness::readNumber<int>(scoreWordOf(searchInformation));
}

}  // namespace morrow::match
