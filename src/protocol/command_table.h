// The protocol's command words and how a command line is split into its
// command and argument.
#pragma once

#include <array>
#include <string_view>

namespace morrow {

enum class Command {
    About,
    Begin,
    End,
    Eval,
    Turn,
    Takeback,
    Board,
    Play,
    Start,
    RectStart,
    Restart,
    Info,
    Params,
    Ponder,
    Swap2Board,
    YxBlock,
    YxBlockReset,
    YxBlockUndo,
    YxBoard,
    YxHashClear,
    YxNBest,
    YxQueryDatabaseAll,
    YxSetDatabase,
    YxShowForbid,
    YxShowInfo,
    YxStop,
    YxSwap2Step2,
    Unknown,
};

struct CommandWord {
    std::string_view word;
    Command command;
};

// Searched in this order.
inline constexpr std::array<CommandWord, 27> kCommandTable = {{
    {"ABOUT", Command::About},
    {"BEGIN", Command::Begin},
    {"END", Command::End},
    {"EVAL", Command::Eval},
    {"TURN", Command::Turn},
    {"TAKEBACK", Command::Takeback},
    {"BOARD", Command::Board},
    {"PLAY", Command::Play},
    {"START", Command::Start},
    {"RECTSTART", Command::RectStart},
    {"RESTART", Command::Restart},
    {"INFO", Command::Info},
    {"PARAMS", Command::Params},
    {"PONDER", Command::Ponder},
    {"SWAP2BOARD", Command::Swap2Board},
    {"YXBLOCK", Command::YxBlock},
    {"YXBLOCKRESET", Command::YxBlockReset},
    {"YXBLOCKUNDO", Command::YxBlockUndo},
    {"YXBOARD", Command::YxBoard},
    {"YXHASHCLEAR", Command::YxHashClear},
    {"YXNBEST", Command::YxNBest},
    {"YXQUERYDATABASEALL", Command::YxQueryDatabaseAll},
    {"YXSETDATABASE", Command::YxSetDatabase},
    {"YXSHOWFORBID", Command::YxShowForbid},
    {"YXSHOWINFO", Command::YxShowInfo},
    {"YXSTOP", Command::YxStop},
    {"YXSWAP2STEP2", Command::YxSwap2Step2},
}};

struct CommandLine {
    Command command;
    std::string_view word;      // empty for the unknown command
    std::string_view argument;  // the text after the word, trimmed
};

// The first table entry whose word begins the line and is followed by the
// end of the line or a blank; the unknown command with an empty argument
// when there is none.
CommandLine lookupCommand(std::string_view line);

}  // namespace morrow
