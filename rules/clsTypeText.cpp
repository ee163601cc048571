#include "rules/clsTypeText.h"

#include <QStringDecoder>

#include <cctype>
#include <optional>

#include "support/Text.h"

namespace {

const QString Source = QStringLiteral("nelvo-gtf");
const QByteArray Indent = "    ";

[[noreturn]] void fail(int line, const QString& what)
{
    nelvo::raise(vbs::err::InvalidCall, Source, QStringLiteral("line %1: %2").arg(line).arg(what));
}

bool isBlank(const QByteArray& line)
{
    for (char c : line)
        if (c != ' ' && c != '\t')
            return false;
    return true;
}

bool isUtf8(const QByteArray& bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString decoded = utf8.decode(bytes);
    (void)decoded;
    return !utf8.hasError();
}

bool hasControl(const QByteArray& bytes)
{
    for (char c : bytes) {
        const uchar u = uchar(c);
        if ((u < 0x20 && u != '\t') || u == 0x7F)
            return true;
    }
    return false;
}

QByteArray unescape(const QByteArray& text, int lineNumber)
{
    QByteArray out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            out.append(c);
            continue;
        }
        if (++i >= text.size())
            fail(lineNumber, QStringLiteral("a lone \\ at the end of the line"));
        switch (text[i]) {
        case '\\': out.append('\\'); break;
        case 'r': out.append('\r'); break;
        case 'n': out.append('\n'); break;
        case 't': out.append('\t'); break;
        case 'x': {
            const bool ok = i + 2 < text.size() && std::isxdigit(uchar(text[i + 1])) && std::isxdigit(uchar(text[i + 2]));
            const int byte = ok ? text.mid(i + 1, 2).toInt(nullptr, 16) : 0;
            if (!ok)
                fail(lineNumber, QStringLiteral("\\x needs two hexadecimal digits"));
            out.append(char(byte));
            i += 2;
            break;
        }
        default:
            fail(lineNumber, QStringLiteral("unknown escape \\%1").arg(QChar::fromLatin1(text[i])));
        }
    }
    return out;
}

QByteArray escape(const QByteArray& text)
{
    const bool utf8 = isUtf8(text);
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const uchar u = uchar(text[i]);
        switch (u) {
        case '\\': out.append("\\\\"); continue;
        case '\r': out.append("\\r"); continue;
        case '\n': out.append("\\n"); continue;
        case '\t': out.append("\\t"); continue;
        default: break;
        }
        // A blank at the end of a line would not survive most editors.
        const bool lastOfLine = i + 1 == text.size() || text[i + 1] == '\r' || text[i + 1] == '\n';
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && !utf8) || (u == ' ' && lastOfLine))
            out.append("\\x").append(QByteArray::number(u, 16).rightJustified(2, '0'));
        else
            out.append(char(u));
    }
    return out;
}

// Whether the plain form holds the entry exactly.
bool isPlain(const GameTypeEntry& e)
{
    if (!isUtf8(e.name) || hasControl(e.name) || e.name.endsWith(' ') || e.name.endsWith('\t'))
        return false;
    if (e.code.isEmpty())
        return true;
    if (!isUtf8(e.code))
        return false;
    const QList<QByteArray> lines = e.code.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QByteArray line = lines[i];
        if (i + 1 < lines.size()) {
            if (!line.endsWith('\r'))
                return false; // a lone LF
            line.chop(1);
        }
        if (hasControl(line))
            return false; // also a lone CR
    }
    return !lines.last().isEmpty(); // code ending in CR LF has an empty last line
}

struct Building {
    GameTypeEntry entry;
    bool escaped = false;
    QList<QByteArray> lines; // plain code lines
    int pendingBlanks = 0;
};

} // namespace

QList<GameTypeEntry> clsTypeText::parse(const QByteArray& text)
{
    QList<GameTypeEntry> entries;
    std::optional<Building> current;
    auto finish = [&]() {
        if (!current)
            return;
        if (!current->escaped)
            current->entry.code = current->lines.join("\r\n");
        entries.append(std::move(current->entry));
        current.reset();
    };

    // A byte order mark that some editors put first is no part of the text.
    QList<QByteArray> lines = (text.startsWith("\xEF\xBB\xBF") ? text.mid(3) : text).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    for (qsizetype n = 0; n < lines.size(); ++n) {
        const int lineNumber = int(n + 1);
        QByteArray line = lines[n];
        if (line.endsWith('\r'))
            line.chop(1);

        if (line.startsWith('[')) {
            finish();
            const qsizetype close = line.indexOf(']');
            bool ok = false;
            const qint32 region = close > 1 ? line.mid(1, close - 1).trimmed().toInt(&ok) : 0;
            if (!ok)
                fail(lineNumber, QStringLiteral("a header reads \"[region] name\" with a whole number as region"));
            Building b;
            b.entry.region = region;
            qsizetype pos = close + 1;
            if (pos < line.size() && line[pos] == '\\') {
                b.escaped = true;
                ++pos;
            }
            if (pos < line.size() && line[pos] == ' ')
                ++pos;
            const QByteArray name = line.mid(pos);
            b.entry.name = b.escaped ? unescape(name, lineNumber) : name;
            current = std::move(b);
        } else if (line.startsWith('#')) {
            // comment
        } else if (line.startsWith(Indent) || line.startsWith('\t')) {
            if (!current)
                fail(lineNumber, QStringLiteral("a code line before the first \"[region] name\" header"));
            const QByteArray code = line.mid(line.startsWith('\t') ? 1 : Indent.size());
            if (current->escaped) {
                current->entry.code += unescape(code, lineNumber);
            } else {
                for (; current->pendingBlanks > 0; --current->pendingBlanks)
                    current->lines.append(QByteArray());
                current->lines.append(code);
            }
        } else if (isBlank(line)) {
            if (current && !current->lines.isEmpty())
                ++current->pendingBlanks;
        } else {
            fail(lineNumber, QStringLiteral("expected a \"[region] name\" header, a \"#\" comment or a code line "
                                            "indented by four spaces"));
        }
    }
    finish();
    return entries;
}

QByteArray clsTypeText::format(const QList<GameTypeEntry>& entries, const QStringList& comments)
{
    QByteArray out;
    for (const QString& c : comments)
        out.append("# ").append(nelvo::encodeText(c)).append('\n');
    for (const GameTypeEntry& e : entries) {
        if (!out.isEmpty())
            out.append('\n');
        const QByteArray region = QByteArray::number(e.region);
        if (isPlain(e)) {
            out.append('[').append(region).append("] ").append(e.name).append('\n');
            if (e.code.isEmpty())
                continue;
            bool leading = true;
            for (const QByteArray& line : e.code.split('\n')) {
                QByteArray l = line;
                if (l.endsWith('\r'))
                    l.chop(1);
                // Blank lines before the first code line are not code, so
                // leading empty lines are written as a bare indent.
                if (!l.isEmpty() || leading)
                    out.append(Indent).append(l);
                leading = leading && l.isEmpty();
                out.append('\n');
            }
        } else {
            out.append('[').append(region).append("]\\ ").append(escape(e.name)).append('\n');
            // One display line per stored line, each ending in its escaped break.
            qsizetype start = 0;
            while (start < e.code.size()) {
                qsizetype end = start;
                while (end < e.code.size() && e.code[end] != '\n' && e.code[end] != '\r')
                    ++end;
                if (end < e.code.size()) {
                    if (e.code[end] == '\r' && end + 1 < e.code.size() && e.code[end + 1] == '\n')
                        ++end;
                    ++end;
                }
                out.append(Indent).append(escape(e.code.mid(start, end - start))).append('\n');
                start = end;
            }
        }
    }
    return out;
}
