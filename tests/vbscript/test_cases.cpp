// The script case driver: every tests/vbscript/cases/**/*.vbs file is one
// test. A case file is VBScript with its expectations in comments:
//
//   Echo 1 + 2          ' expect: 3         the next output line is "3"
//   x = 1 / 0           ' expect error 11   the script ends with error 11 here
//   ' expect error 1006 at column 12: Expected ')'   (column and text optional)
//   '---                                    a new script (fresh engine) begins
//   ' engine: maxTime=100 maxSteps=1000 maxDepth=20 maxString=100 maxArray=10 allowUI=1
//
// `Echo a, b` prints one line: the values as CStr writes them, joined by a
// blank ("Null" for Null, nothing for Empty). Output must match the expected
// lines exactly and in order. An `expect error` on a line with code also
// checks that the error is reported on that line. Line numbers of every
// script are those of the file. tests/vbscript/cases/README.md has the full
// description; a failure names the file and the line of the expectation.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "vbscript/Engine.h"

namespace fs = std::filesystem;

namespace {

fs::path casesRoot()
{
    if (const char* src = std::getenv("NELVO_SOURCE_DIR"))
        return fs::path(src) / "tests" / "vbscript" / "cases";
#ifdef NELVO_VBS_CASES_DIR
    return fs::path(NELVO_VBS_CASES_DIR);
#else
    return {};
#endif
}

std::vector<std::string> caseFiles()
{
    std::vector<std::string> out;
    const fs::path root = casesRoot();
    std::error_code ec;
    if (root.empty() || !fs::is_directory(root, ec))
        return out;
    for (const auto& entry : fs::recursive_directory_iterator(root, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".vbs")
            out.push_back(fs::relative(entry.path(), root).generic_string());
    std::sort(out.begin(), out.end());
    return out;
}

struct ExpectedError {
    int number = 0;
    int line = 0;   // 0: any line
    int column = 0; // 0: any column
    std::string text;
    int at = 0;     // the line of the comment
};

struct ExpectedLine {
    std::string text;
    int at = 0;
};

struct Script {
    int firstLine = 0;
    std::string source; // the file with every other script's lines blanked
    std::vector<ExpectedLine> output;
    std::optional<ExpectedError> error;
    vbs::Limits limits;
    bool allowUI = false;
};

// The comment of a line: what follows the first ' outside a string.
std::optional<std::string> commentOf(const std::string& line, bool& hasCode)
{
    bool inString = false;
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"')
            inString = !inString;
        else if (c == '\'' && !inString) {
            hasCode = line.find_first_not_of(" \t") < i;
            return line.substr(i + 1);
        }
    }
    return std::nullopt;
}

std::string trimLeft(const std::string& s)
{
    const size_t p = s.find_first_not_of(" \t");
    return p == std::string::npos ? std::string() : s.substr(p);
}

void applyEngineSettings(const std::string& settings, Script& script, const std::string& where)
{
    std::istringstream in(settings);
    std::string item;
    while (in >> item) {
        const size_t eq = item.find('=');
        const std::string key = item.substr(0, eq);
        const unsigned long long value = eq == std::string::npos ? 1 : std::stoull(item.substr(eq + 1));
        if (key == "maxSteps") script.limits.maxSteps = value;
        else if (key == "maxTime") script.limits.maxTime = std::chrono::milliseconds(value);
        else if (key == "maxDepth") script.limits.maxDepth = int(value);
        else if (key == "maxString") script.limits.maxStringLength = size_t(value);
        else if (key == "maxArray") script.limits.maxArrayElements = size_t(value);
        else if (key == "allowUI") script.allowUI = value != 0;
        else ADD_FAILURE() << where << ": unknown engine setting '" << key << "'";
    }
}

std::vector<Script> parseCaseFile(const std::string& text, const std::string& path)
{
    std::vector<std::string> lines;
    {
        std::string line;
        std::istringstream in(text);
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            lines.push_back(line);
        }
    }
    std::vector<Script> scripts;
    std::vector<std::pair<size_t, size_t>> ranges; // [begin, end) of line indexes
    size_t begin = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].rfind("'---", 0) == 0) {
            ranges.emplace_back(begin, i);
            begin = i + 1;
        }
    }
    ranges.emplace_back(begin, lines.size());

    for (const auto& [from, to] : ranges) {
        Script s;
        s.firstLine = int(from) + 1;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (i >= from && i < to)
                s.source += lines[i];
            s.source += "\r\n";
        }
        for (size_t i = from; i < to; ++i) {
            const int lineNo = int(i) + 1;
            const std::string where = path + ":" + std::to_string(lineNo);
            bool hasCode = false;
            const std::optional<std::string> comment = commentOf(lines[i], hasCode);
            if (!comment)
                continue;
            const std::string c = trimLeft(*comment);
            if (c.rfind("expect:", 0) == 0) {
                std::string expected = c.substr(7);
                if (!expected.empty() && expected[0] == ' ')
                    expected.erase(0, 1);
                s.output.push_back(ExpectedLine{expected, lineNo});
            } else if (c.rfind("expect error", 0) == 0) {
                ExpectedError e;
                e.at = lineNo;
                e.line = hasCode ? lineNo : 0;
                std::string rest = c.substr(12);
                const size_t colon = rest.find(':');
                if (colon != std::string::npos) {
                    e.text = trimLeft(rest.substr(colon + 1));
                    rest = rest.substr(0, colon);
                }
                std::istringstream in(rest);
                std::string word;
                in >> e.number;
                if (in >> word) {
                    int column = 0;
                    if (word == "at" && (in >> word) && word == "column" && (in >> column))
                        e.column = column;
                    else
                        ADD_FAILURE() << where << ": cannot read the expectation '" << c << "'";
                }
                if (s.error)
                    ADD_FAILURE() << where << ": a script can expect only one error";
                s.error = e;
            } else if (c.rfind("engine:", 0) == 0) {
                applyEngineSettings(c.substr(7), s, where);
            }
        }
        scripts.push_back(std::move(s));
    }
    return scripts;
}

void runScript(const Script& script, const std::string& path)
{
    vbs::Engine engine;
    engine.limits = script.limits;
    engine.AllowUI = script.allowUI;
    std::vector<std::string> output;
    engine.ui.echo = [&](const std::u16string& line) { output.push_back(vbs::toUtf8(line)); };
    engine.ui.msgBox = [&](const std::u16string& prompt, int, const std::u16string&) {
        output.push_back("MsgBox: " + vbs::toUtf8(prompt));
        return 1;
    };

    std::optional<vbs::LastError> failure;
    try {
        engine.AddCode(vbs::fromUtf8(script.source));
    } catch (const vbs::Error&) {
        failure = engine.Error();
    } catch (const std::exception& e) {
        ADD_FAILURE_AT(path.c_str(), script.firstLine) << "a C++ exception left the engine: " << e.what();
        return;
    }

    const size_t common = std::min(output.size(), script.output.size());
    for (size_t i = 0; i < common; ++i) {
        if (output[i] != script.output[i].text)
            ADD_FAILURE_AT(path.c_str(), script.output[i].at)
                << "expected output \"" << script.output[i].text << "\", got \"" << output[i] << "\"";
    }
    if (common < script.output.size()) {
        const size_t missing = script.output.size() - common;
        ADD_FAILURE_AT(path.c_str(), script.output[common].at)
            << "expected output \"" << script.output[common].text << "\", but the script printed nothing more"
            << (missing > 1 ? " (" + std::to_string(missing - 1) + " more lines expected)" : std::string());
    }
    for (size_t i = common; i < output.size(); ++i)
        ADD_FAILURE_AT(path.c_str(), script.firstLine) << "unexpected output \"" << output[i] << "\"";

    if (script.error) {
        const ExpectedError& e = *script.error;
        if (!failure) {
            ADD_FAILURE_AT(path.c_str(), e.at) << "expected error " << e.number << ", but the script ran to its end";
            return;
        }
        if (failure->number != e.number)
            ADD_FAILURE_AT(path.c_str(), e.at) << "expected error " << e.number << ", got error " << failure->number
                                               << ": " << vbs::toUtf8(failure->description) << " at line "
                                               << failure->line;
        if (e.line && failure->line != e.line)
            ADD_FAILURE_AT(path.c_str(), e.at) << "error " << failure->number << " reported at line " << failure->line
                                               << ", expected line " << e.line;
        if (e.column && failure->column != e.column)
            ADD_FAILURE_AT(path.c_str(), e.at) << "error " << failure->number << " reported at column "
                                               << failure->column << ", expected column " << e.column;
        if (!e.text.empty() && vbs::toUtf8(failure->description).find(e.text) == std::string::npos)
            ADD_FAILURE_AT(path.c_str(), e.at) << "error description \"" << vbs::toUtf8(failure->description)
                                               << "\" does not contain \"" << e.text << "\"";
    } else if (failure) {
        ADD_FAILURE_AT(path.c_str(), failure->line ? failure->line : script.firstLine)
            << "unexpected error " << failure->number << ": " << vbs::toUtf8(failure->description) << " at line "
            << failure->line << (failure->text.empty() ? "" : " (" + vbs::toUtf8(failure->text) + ")");
    }
}

class Cases : public ::testing::TestWithParam<std::string> {};

TEST_P(Cases, Run)
{
    const fs::path file = casesRoot() / GetParam();
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << "cannot read " << file;
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string path = file.string();
    for (const Script& script : parseCaseFile(text, path))
        runScript(script, path);
}

std::string caseName(const ::testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.substr(0, info.param.size() - 4);
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Script, Cases, ::testing::ValuesIn(caseFiles()), caseName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Cases);

TEST(CaseDriver, FindsTheCaseFolder)
{
    EXPECT_FALSE(caseFiles().empty()) << "no case files under " << casesRoot();
}

} // namespace
