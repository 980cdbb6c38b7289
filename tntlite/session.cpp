/*
 * Runs command scripts: process() takes words from a cursor and dispatches them to handlers, which
 * keep their results in a shared Session, so a later command or file sees the matrix, tree,
 * variables and log left by earlier ones. Blocks recurse into process(), which either carries out
 * a stretch of script or skips it to find its end. A matrix must be read before a tree, and both
 * before reports, drawings or reconstructions. A ScriptError ends the run; runFiles() turns it
 * into a message and exit status 1.
 */
#include "session.h"

#include "continuous_reconstruction.h"
#include "core/safe_files.h"
#include "landmark_report.h"
#include "text_format.h"
#include "tree_drawing.h"
#include "tree_reader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <system_error>
#include <utility>

namespace tntlite {
namespace {

using Words = std::vector<std::string>;

// Text made up of blanks alone gives an empty string, because the first loop stops at `end` and
// the second then has nothing left to remove.
std::string trimmed(const std::string& text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string lowerCase(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
    return text;
}

// The arguments of a command: everything up to its ";", which is consumed.
std::string readArguments(Cursor& cursor) {
    std::string text = cursor.readUntil(';');
    cursor.get();
    return text;
}

// Closes the open log, if any; false when what was written to it did not all reach the file (a
// full disk), so that a cut log is never taken for a whole one.
bool closeLog(Session& session) {
    if (!session.log.is_open()) {
        return true;
    }
    // Closing flushes the buffer, so a write error may show up only here; fail() also reports
    // errors left by earlier writes. The state must therefore be tested after close().
    session.log.close();
    return !session.log.fail();
}

// A data file of many species is megabytes long: read block by block into room of its size, when it
// is a regular file whose size is known (a folder or a pipe has none to trust).
std::string wholeFile(const std::string& name, std::ifstream& in) {
    std::string text;
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(vorlan::streamPath(name), error);
    if (!error) {
        // The size is just a hint that saves reallocations; the loop below decides how much is
        // really read.
        text.reserve(static_cast<std::size_t>(size));
    }
    std::vector<char> block(std::size_t{1} << 16U);
    // The last, partly filled block makes read() fail but still leaves its length in gcount(). A
    // file of 100000 bytes gives a full block of 65536, then a failed read with 34464, then a
    // failed read with 0, which ends the loop.
    while (in.read(block.data(), static_cast<std::streamsize>(block.size())) || in.gcount() > 0) {
        text.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    return text;
}

// Text is dropped, not kept for later, while the session is silent or has no open log.
void print(Session& session, const std::string& text) {
    if (!session.silent && session.log.is_open()) {
        session.log << text;
    }
}

// Recursive interpreter over one Session. A block command calls process() for its body, and the
// nesting of those calls mirrors the nesting of blocks in the script. Position lives in the
// cursors, so copying a cursor is enough to run a body again from its start.
class Interpreter {
  public:
    explicit Interpreter(Session& session) : session_(session) {}

    // Carries out (or, when skipping, only reads) commands until the end of the range or one of
    // `endWords` at this level; returns that word, or "" at the end or after a quit.
    std::string process(Cursor& cursor, bool skipping, const Words& endWords) {
        for (;;) {
            // Tested before each command, so a quit deep inside nested blocks unwinds through the
            // enclosing process() calls without reading further.
            if (session_.quit) {
                return "";
            }
            cursor.skipBlanks();
            if (cursor.atEnd()) {
                return "";
            }
            // An empty command. It also takes the ";" that may follow words whose handlers do not
            // consume it, such as "quit", "stop" or "end".
            if (cursor.peek() == ';') {
                cursor.get();
                continue;
            }
            const std::string word = lowerCase(cursor.readWord());
            // readWord() takes letters only, so a digit or a sign here gives an empty word and
            // consumes nothing; without the failure the loop would stay at the same character.
            if (word.empty()) {
                cursor.fail(std::string("unexpected \"") + cursor.peek() + "\" where a command should begin");
            }
            // End words are matched before dispatch and are already consumed on return, so the
            // caller's cursor stands just behind the word that closed its block.
            if (std::find(endWords.begin(), endWords.end(), word) != endWords.end()) {
                return word;
            }
            command(cursor, word, skipping);
        }
    }

  private:
    // Block commands are dispatched even when skipping, because their own closing words must be
    // paired up: in "loop ... loop ... stop ... stop" the inner "stop" must not end the outer
    // loop.
    void command(Cursor& cursor, const std::string& word, bool skipping) {
        if (word == "loop") {
            loop(cursor, skipping);
        } else if (word == "if") {
            conditional(cursor, skipping);
        } else if (word == "iterrecs") {
            iterateReconstructions(cursor, skipping);
        } else if (word == "stop" || word == "else" || word == "end" || word == "endrecs") {
            // Reached when a closing word is not among the end words of the current level, for
            // instance an "end" directly inside a loop body that waits for "stop".
            cursor.fail("\"" + word + "\" without the command that opens its block");
        } else if (skipping) {
            // The quit words take no arguments. Reading on to a ";" after them could swallow the
            // word that closes the block, as in "if (x) quit end;".
            if (word != "quit" && word != "zz" && word != "zzz") {
                readArguments(cursor);
            }
        } else {
            simpleCommand(cursor, word);
        }
    }

    // Carries out a command that opens no block. Most branches consume the text up to and
    // including the ";"; the quit words leave it for process(), and the matrix and tree readers
    // take their data straight from the cursor.
    void simpleCommand(Cursor& cursor, const std::string& word) {
        if (word == "quit" || word == "zz" || word == "zzz") {
            session_.quit = true;
        } else if (word == "mxram" || word == "warn" || word == "report" || word == "cls" || word == "clb" ||
                   word == "table" || word == "tplot" || word == "macro" || word == "killrecs") {
            readArguments(cursor); // settings of the display and of memory: nothing to do here
        } else if (word == "nstates") {
            // The setting stays in force for later matrices until another "nstates"; an argument
            // other than "cont" turns it off.
            session_.continuousNext = lowerCase(trimmed(readArguments(cursor))) == "cont";
        } else if (word == "xread") {
            session_.matrix = readMatrix(cursor, session_.continuousNext);
            // A tree belongs to the matrix whose taxon names it was read with, so a new matrix
            // discards it. The macro state holds a plain pointer to that tree, which must be
            // cleared along with it or it would dangle.
            session_.tree.reset();
            session_.macro.tree = nullptr;
            session_.macro.taxonCount = session_.matrix->taxonCount();
        } else if (word == "tread") {
            if (!session_.matrix) {
                cursor.fail("tread: no matrix has been read");
            }
            session_.tree = readTree(cursor, session_.matrix->taxonNames);
            // Points into the session's own tree, so it has to be set again whenever that tree is
            // replaced.
            session_.macro.tree = &*session_.tree;
        } else if (word == "sil") {
            silence(cursor, trimmed(readArguments(cursor)));
        } else if (word == "log") {
            openLog(cursor, trimmed(readArguments(cursor)));
        } else if (word == "var") {
            declareVariables(cursor, readArguments(cursor));
        } else if (word == "set") {
            setVariable(cursor, readArguments(cursor));
        } else if (word == "quote") {
            // The copy keeps the position before the text is read, since readArguments() moves the
            // cursor to behind the ";" and the order in which call arguments are evaluated is not
            // fixed.
            const Cursor where = cursor;
            print(session_, trimmed(substituteText(where, readArguments(cursor), session_.macro)) + "\n");
        } else if (word == "lm") {
            landmarks(cursor, trimmed(readArguments(cursor)));
        } else if (word == "ttag") {
            drawTree(cursor, readArguments(cursor));
        } else {
            cursor.fail("unknown command \"" + word + "\"");
        }
    }

    void silence(const Cursor& cursor, const std::string& argument) {
        if (argument == "=all") {
            session_.silent = true;
        } else if (argument == "-all" || argument == "=") {
            session_.silent = false;
        } else {
            cursor.fail("sil: unknown setting \"" + argument + "\"");
        }
    }

    void openLog(const Cursor& cursor, const std::string& argument) {
        // The previous log is closed before the argument is looked at, so "/" needs no more work
        // and a second log command replaces the first log. A failed close is reported under the
        // old name, which is why logName changes only after a successful open.
        if (!closeLog(session_)) {
            cursor.fail("log: could not write file \"" + session_.logName + "\" whole");
        }
        if (argument == "/") {
            return;
        }
        if (argument.empty()) {
            cursor.fail("log: no file name");
        }
        // A refused name leaves the log closed, and so ends in the same message as a file that
        // cannot be opened.
        if (mayCreate(argument)) {
            session_.log.open(vorlan::streamPath(argument),
                              std::ios::out | std::ios::trunc | std::ios::binary);
        }
        if (!session_.log.is_open()) {
            cursor.fail("log: cannot create file \"" + argument + "\"");
        }
        session_.logName = argument;
    }

    // "var: a b [10] c ;": scalars, and arrays with their number of entries.
    void declareVariables(const Cursor& where, const std::string& arguments) {
        const std::string text = trimmed(arguments);
        if (text.empty() || text[0] != ':') {
            where.fail("var: expected \":\" and the names of the variables");
        }
        // The cursor keeps a pointer to its SourceFile, so this copy must outlive it. It carries
        // the script's name so that errors in the list still point to the script.
        const SourceFile list{where.file().name, text.substr(1)};
        Cursor cursor(list, 0, list.text.size(), where.line());
        std::string last;
        for (;;) {
            cursor.skipBlanks();
            if (cursor.atEnd()) {
                return;
            }
            if (cursor.peek() == '[') {
                cursor.get();
                // Written so that a size that is not a number (0/0) is refused too.
                const double size = evaluateExpression(cursor, &session_.macro);
                if (!cursor.accept(']') || last.empty() || !(size >= 1.0 && size <= 1e8)) {
                    where.fail("var: an array needs a name and a size of at least 1");
                }
                const long entries = std::lround(size);
                // Charged before the memory is allocated, so a declaration over the limit fails
                // without claiming it. Declaring the same array again counts its entries again.
                countWork(session_.arrayEntriesDeclared, entries, session_.limits.arrayEntries, where,
                          "array entries");
                // The name was entered as a scalar when it was read; the bracket turns it into an
                // array. For "b [10]" this gives b ten entries, all 0.
                MacroVariable& array = session_.macro.variables[last];
                array.isArray = true;
                array.values.assign(static_cast<std::size_t>(entries), 0.0);
                continue;
            }
            // Stopping at "[" lets "b[10]" and "b [10]" mean the same. The token cannot be empty
            // here, since blanks, "[" and the end were handled above and the arguments hold no
            // ";", so the loop advances.
            const std::string name = cursor.readToken("[;");
            // Declaring an existing name again resets it and drops its earlier value or array.
            session_.macro.variables[name] = MacroVariable{};
            last = name;
        }
    }

    // "set name expression" or "set name $$ttag node": a number, or the tag of a node as text.
    void setVariable(const Cursor& where, const std::string& arguments) {
        const SourceFile text{where.file().name, arguments};
        Cursor cursor(text, 0, text.text.size(), where.line());
        const std::string name = cursor.readToken("[;");
        MacroVariable& variable = declaredVariable(where, session_.macro, name);
        cursor.skipBlanks();
        if (text.text.compare(cursor.position(), 6, "$$ttag") == 0) {
            for (int i = 0; i < 6; ++i) {
                cursor.get();
            }
            // The node may be an expression; it is rounded to the nearest integer before the range
            // check, so 2.6 means node 3.
            const long node = std::lround(evaluateExpression(cursor, &session_.macro));
            if (!session_.tree || node < 0 || node >= session_.tree->nodeCount()) {
                where.fail("$$ttag: node " + std::to_string(node) + " is not in the tree");
            }
            variable.isText = true;
            variable.text = session_.tree->tag[static_cast<std::size_t>(node)];
        } else {
            variable.isText = false;
            variable.value = evaluateExpression(cursor, &session_.macro);
        }
        cursor.skipBlanks();
        if (!cursor.atEnd()) {
            where.fail("set: unexpected text after the value of \"" + name + "\"");
        }
    }

    // loop [=name] FIRST LAST ... stop: the counter runs from FIRST up to LAST.
    void loop(Cursor& cursor, bool skipping) {
        std::string name;
        // The name must follow the word directly, as in "loop=i 1 5"; without it the counter has
        // an empty name.
        if (cursor.peek() == '=') {
            cursor.get();
            name = cursor.readToken("(;");
        }
        // While skipping, the bounds are parsed just to move the cursor past them; the results are
        // not used.
        const MacroState* state = skipping ? nullptr : &session_.macro;
        const double first = evaluateExpression(cursor, state);
        const double last = evaluateExpression(cursor, state);
        const Cursor body = cursor;
        // The body is first skipped once. This moves the caller's cursor behind "stop" and shows
        // that the block is closed before a pass runs; the passes then work on copies of `body`.
        if (process(cursor, true, {"stop"}) != "stop") {
            cursor.fail("loop without \"stop\"");
        }
        if (skipping) {
            return;
        }
        // Both bounds are rounded and LAST is included: 2 and 4 give passes with 2, 3 and 4, while
        // 3 and 2 give none.
        for (long value = std::lround(first); value <= std::lround(last) && !session_.quit; ++value) {
            countWork(session_.loopPassesMade, 1, session_.limits.loopPasses, body, "loop passes");
            // The counter is on the stack just while its pass runs, so nested loops stack up with
            // the innermost at the back.
            session_.macro.loops.push_back({name, static_cast<int>(value)});
            Cursor pass = body;
            process(pass, false, {"stop"});
            session_.macro.loops.pop_back();
        }
    }

    // if (condition) ... [else ...] end
    void conditional(Cursor& cursor, bool skipping) {
        const double condition = evaluateExpression(cursor, skipping ? nullptr : &session_.macro);
        const bool first = !skipping && condition != 0.0;
        // At most one branch runs. With a true condition the first part is carried out and the
        // "else" part skipped; with a false one it is the reverse; inside a skipped block both are
        // skipped. A nonzero value counts as true.
        std::string reached = process(cursor, !first, {"else", "end"});
        if (reached == "else") {
            reached = process(cursor, skipping || first, {"end"});
        }
        // A quit inside the branch makes process() return "" before it sees "end", which must not
        // be reported as an unclosed block.
        if (reached != "end" && !session_.quit) {
            cursor.fail("if without \"end\"");
        }
    }

    // iterrecs TREE CHARACTER ARRAY ... endrecs: the body runs once, with the reconstruction of the
    // continuous character in the array (one entry per node).
    void iterateReconstructions(Cursor& cursor, bool skipping) {
        const MacroState* state = skipping ? nullptr : &session_.macro;
        const double tree = evaluateExpression(cursor, state);
        const double character = evaluateExpression(cursor, state);
        const std::string arrayName = cursor.readToken();
        const Cursor header = cursor;
        const Cursor body = cursor;
        if (process(cursor, true, {"endrecs"}) != "endrecs") {
            cursor.fail("iterrecs without \"endrecs\"");
        }
        if (skipping) {
            return;
        }
        // The array is filled before the body runs, so that its commands can read the values;
        // errors are reported at the header, not behind "endrecs".
        storeReconstruction(header, tree, character, arrayName);
        Cursor pass = body;
        process(pass, false, {"endrecs"});
    }

    // Checks tree, character and array before computing, so a failure leaves the array as it was.
    // One tree is held at a time, hence 0 is the sole valid number.
    void storeReconstruction(const Cursor& where, double treeNumber, double characterNumber,
                             const std::string& arrayName) {
        if (!session_.matrix || !session_.tree || treeNumber != 0.0) {
            where.fail("iterrecs: tree " + formatNumber(treeNumber) + " has not been read");
        }
        const Matrix& matrix = *session_.matrix;
        const long character = std::lround(characterNumber);
        if (character < 0 || character >= matrix.continuousCount) {
            where.fail("iterrecs: there is no continuous character " + formatNumber(characterNumber));
        }
        MacroVariable& array = declaredVariable(where, session_.macro, arrayName);
        const Tree& tree = *session_.tree;
        if (!array.isArray || static_cast<int>(array.values.size()) < tree.nodeCount()) {
            where.fail("iterrecs: \"" + arrayName + "\" must be an array of at least " +
                       std::to_string(tree.nodeCount()) + " entries, one per node");
        }
        std::vector<double> values;
        std::vector<char> known;
        for (int t = 0; t < matrix.taxonCount(); ++t) {
            // Values are stored taxon by taxon: with 3 continuous characters, character 1 of taxon
            // 2 is at 2 * 3 + 1 = 7.
            const auto i = static_cast<std::size_t>(t * matrix.continuousCount + character);
            values.push_back(matrix.continuousValues[i]);
            known.push_back(matrix.continuousKnown[i]);
        }
        const std::vector<double> reconstruction = reconstructContinuous(tree, values, known);
        // Entries beyond the node count keep their earlier values when the array is longer than
        // needed.
        std::copy(reconstruction.begin(), reconstruction.end(), array.values.begin());
    }

    // "lm show" just sets a flag for later reports, while a bare "lm" writes one. The data checks
    // come before the test for silence, so a script without landmark data or a tree fails even
    // when its output is turned off.
    void landmarks(const Cursor& where, const std::string& argument) {
        if (argument == "show") {
            session_.showLandmarks = true;
            return;
        }
        if (!argument.empty()) {
            where.fail("lm: unknown option \"" + argument + "\"");
        }
        if (!session_.matrix || session_.matrix->dimension == 0 || !session_.tree) {
            where.fail("lm: landmark data and a tree must be read first");
        }
        if (session_.silent || !session_.log.is_open()) {
            return; // nobody would see the report
        }
        const auto problems =
            writeLandmarkReport(session_.log, *session_.tree, *session_.matrix, session_.showLandmarks);
        for (const LandmarkReportProblem& problem : problems) {
            if (session_.notes) {
                *session_.notes << formatText("tnt: character %d, landmark %d: optimum proven only within a "
                                              "relative gap of %.3g\n",
                                              problem.character, problem.landmark, problem.gap);
            }
        }
    }

    // ttag &FILE [bheight N] [legup N] [txtsep N] [blength N] [color] [caption TEXT]
    void drawTree(const Cursor& where, const std::string& arguments) {
        std::istringstream words(arguments);
        std::string file;
        words >> file;
        if (file.size() < 2 || file[0] != '&') {
            where.fail("ttag: only drawing into a file is supported (ttag &FILE.svg ...)");
        }
        file.erase(0, 1);
        if (!session_.tree || !session_.matrix) {
            where.fail("ttag: no tree has been read");
        }
        DrawingOptions options;
        std::string option;
        while (words >> option) {
            const std::string key = lowerCase(option);
            if (key == "color" || key == "colour") {
                options.colour = true;
            } else if (key == "caption") {
                // The caption takes the rest of the arguments, so it has to come last: option
                // names behind it become part of its text. The extra parentheses keep this from
                // being parsed as a function declaration.
                std::string rest((std::istreambuf_iterator<char>(words)), std::istreambuf_iterator<char>());
                options.caption = trimmed(rest);
            } else if (key == "bheight" || key == "legup" || key == "txtsep" || key == "blength") {
                double value = 0.0;
                // The comparison refuses negative sizes and those above 10000; 0 is accepted.
                if (!(words >> value) || value < 0.0 || value > 10000.0) {
                    where.fail("ttag: " + key + " needs a size in pixels");
                }
                (key == "bheight"  ? options.branchHeight
                 : key == "legup"  ? options.legendUp
                 : key == "txtsep" ? options.textSeparation
                                   : options.branchLength) = value;
            } else {
                where.fail("ttag: unknown option \"" + option + "\"");
            }
        }
        std::ofstream out;
        // The file is opened only after the options have been parsed, because opening truncates it
        // and a mistyped option should not cost an existing drawing.
        if (mayCreate(file)) {
            out.open(vorlan::streamPath(file), std::ios::out | std::ios::trunc | std::ios::binary);
        }
        if (!out.is_open()) {
            where.fail("ttag: cannot create file \"" + file + "\"");
        }
        writeTreeDrawing(out, *session_.tree, session_.matrix->taxonNames, options);
        // Closed explicitly so that errors from the final flush are seen by the test below; the
        // destructor would hide them.
        out.close();
        if (!out) {
            where.fail("ttag: could not write file \"" + file + "\"");
        }
    }

    // Adds to a running total kept in the session, so the limit spans all files of a run. A limit
    // of 0 or less means none; with a limit of 1000 the 1000th unit still passes and the 1001st
    // fails.
    void countWork(long long& done, long long more, long long limit, const Cursor& where, const char* what) {
        done += more;
        if (limit > 0 && done > limit) {
            where.fail(std::string("more than ") + std::to_string(limit) + " " + what + " in one run");
        }
    }

    // Without a callback in the session, creating files is not restricted here.
    bool mayCreate(const std::string& file) const { return !session_.mayCreate || session_.mayCreate(file); }

    Session& session_;
};

} // namespace

// Runs one source at the outermost level. There are no end words there, so a stray "stop" or "end"
// is an error, and the end of the text or a quit finishes the run.
void runSource(Session& session, const SourceFile& source) {
    Cursor cursor(source);
    Interpreter interpreter(session);
    interpreter.process(cursor, false, {});
}

// Runs the files in order in one session and returns 0 on success, 1 on failure. A quit in one
// file also keeps the later files from being opened.
int runFiles(const std::vector<std::string>& fileNames, std::ostream& errors) {
    Session session;
    session.notes = &errors;
    try {
        for (const std::string& name : fileNames) {
            std::ifstream in(vorlan::streamPath(name), std::ios::in | std::ios::binary);
            if (!in) {
                throw ScriptError(name, 0, "cannot read the file");
            }
            SourceFile source{name, wholeFile(name, in)};
            runSource(session, source);
            if (session.quit) {
                break;
            }
        }
    } catch (const ScriptError& error) {
        if (error.line() > 0) {
            errors << "tnt: " << error.file() << ", line " << error.line() << ": " << error.what() << '\n';
        } else {
            errors << "tnt: " << error.file() << ": " << error.what() << '\n';
        }
        return 1;
    }
    // A log still open after the last command, or after a quit, is checked here, so an incomplete
    // log makes the run fail.
    if (!closeLog(session)) {
        errors << "tnt: could not write file \"" << session.logName << "\" whole\n";
        return 1;
    }
    return 0;
}

} // namespace tntlite
