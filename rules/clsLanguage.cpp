/*
 * Reads a language pack into sections and constants, then serves texts by key and runs a window's
 * section on that window. Loading turns the text into lines; lines under a constants header are
 * evaluated at once, while other lines are stored as code until SetLanguageInForm hands them to
 * the pack's script host. Both routes run pack code under one counter, running_, and loading,
 * clearing and applying refuse to start while it is above zero. Failures in pack code end in
 * report() instead of reaching the caller, but an exceeded cap does leave LoadLanguagePack as an
 * error.
 */
#include "rules/clsLanguage.h"

#include "support/ScriptAccess.h"

#include <QFile>
#include <QFileInfo>
#include <QtDebug>

#include <exception>
#include <optional>

#include "rules/clsBridge.h"
#include "rules/clsConstants.h"
#include "rules/clsScript.h"
#include "rules/clsScriptProvider.h"
#include "support/ScriptCaps.h"
#include "support/Text.h"
#include "support/clsFileSystem.h"
#include "vbscript/Convert.h"

namespace {

const QString ConstantsSection = QStringLiteral("constants");
// Section bodies are joined with this and split on it again, so both uses must agree or the line
// numbers in problem reports drift.
const QString LineEnd = QStringLiteral("\r\n");

// Every lookup in index_, loadedKeys_ and missingReported_ goes through this, so "Title" and
// "TITLE" are one constant.
QString foldKey(const QString& key)
{
    return key.toCaseFolded();
}

QString fromU16(const std::u16string& s)
{
    // The length is passed along, so a text with a zero character inside is not cut short.
    return QString::fromUtf16(s.data(), qsizetype(s.size()));
}

// "error 13: Type mismatch" for an engine error.
QString errorText(int number, const QString& description)
{
    QString text = QStringLiteral("error %1").arg(number);
    if (!description.isEmpty())
        text += QStringLiteral(": ") + description;
    return text;
}

// The pack's lines: CR LF, a lone CR or a lone LF ends one. Text after the
// last line end is a line of its own; a final line end adds no empty line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // CR LF counts as one end: for "a\r\nb\n" the CR at 1 gives "a", the LF is skipped and the
        // next line starts at 3. The last LF gives "b" and leaves start at 5, the text's size, so
        // nothing more is added.
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < text.size())
        lines.append(text.mid(start));
    return lines;
}

// Only the space character counts. A tab before "[" stays, and the line is then no header.
QString trimLeadingSpaces(const QString& line)
{
    qsizetype n = 0;
    while (n < line.size() && line.at(n) == QLatin1Char(' '))
        ++n;
    return line.mid(n);
}

// What a constant's value takes, for the cap on the pack's texts: its
// characters, and for an array its elements besides.
qsizetype textSize(const vbs::Value& value)
{
    if (value.isString())
        return qsizetype(value.asString().size());
    if (!value.isArray())
        return 0;
    const vbs::ArrayData& array = value.asArray();
    // An array holding "ab" and "cde" takes 2 + 2 + 3 = 7. Nested arrays add up the same way, and
    // a number adds nothing beyond its place as an element.
    qsizetype size = qsizetype(array.elems.size());
    for (const vbs::Value& e : array.elems)
        size += textSize(e);
    return size;
}

// Counts a run of the pack's own code for as long as it lasts.
class RunningPackCode {
public:
    explicit RunningPackCode(int& count) : count_(count) { ++count_; }
    // The count also drops when the run ends in an exception; otherwise the pack would refuse
    // every later load.
    ~RunningPackCode() { --count_; }
    // A copy would lower the count a second time without having raised it.
    RunningPackCode(const RunningPackCode&) = delete;
    RunningPackCode& operator=(const RunningPackCode&) = delete;

private:
    int& count_;
};

} // namespace

clsLanguage::clsLanguage(QObject* parent) : QObject(parent) {}

clsLanguage::~clsLanguage() = default;

clsScript& clsLanguage::script()
{
    // The host is a child of the pack and goes with it.
    if (!script_)
        script_ = new clsScript(this);
    // A pack's code sees what the game's own code sees as Game, Form and
    // Net; the window and the manager may be handed over after the pack
    // was loaded, so look each time.
    QObject* form = nullptr;
    QObject* net = nullptr;
    // A pack without a parent, such as a clone, or one whose parent is no provider gets null for
    // form and net.
    if (auto* provider = dynamic_cast<clsScriptProvider*>(parent()))
        if (clsScript* host = provider->Script()) {
            form = host->hostForm();
            net = host->hostNet();
        }
    if (script_->hostGame() != parent() || script_->hostForm() != form || script_->hostNet() != net)
        script_->setHostObjects(parent(), form, net);
    return *script_;
}

// A lineNo of 0 means that no line is known and leaves the number out. The method is const because
// a mere lookup in Constant() reports too; hence the mutable list and the cast for the signal.
void clsLanguage::report(int lineNo, const QString& message) const
{
    QString where = file_.isEmpty() ? QStringLiteral("language pack") : file_;
    if (lineNo > 0)
        where += QLatin1Char(':') + QString::number(lineNo);
    const QString text = where + QStringLiteral(": ") + message;
    problems_.append(text);
    qWarning().noquote() << text;
    emit const_cast<clsLanguage*>(this)->ProblemReported(text);
}

// The member's name becomes the source of the raised error. Callers must ask before they change
// anything.
void clsLanguage::refuseWhileRunning(const char* member) const
{
    if (running_ > 0)
        nelvo::raise(vbs::err::PermissionDenied, QStringLiteral("clsLanguage.") + QLatin1String(member));
}

bool clsLanguage::LoadLanguagePack(const QString& strFile)
{
    refuseWhileRunning("LoadLanguagePack");
    nelvo::checkScriptPath(strFile, QStringLiteral("clsLanguage.LoadLanguagePack"));
    // A script's load that goes over a cap leaves the pack as it was.
    struct Kept {
        QString file;
        QList<Section> sections;
        QList<Entry> constants;
        QHash<QString, int> index;
        QSet<QString> loadedKeys;
        QStringList problems;
        qsizetype constantsSize;
    };
    std::optional<Kept> kept;
    // Taken before readPack, which empties the sections first. The Qt containers share their data
    // until one side changes, so the copies cost little. missingReported_ is not part of the state
    // kept.
    if (nelvo::ScriptCallScope::active())
        kept = Kept{file_, sections_, constants_, index_, loadedKeys_, problems_, constantsSize_};
    try {
        // An unreadable file comes back as false, not as an exception, so nothing is restored
        // then: the sections are gone and the constants of earlier loads remain.
        return readPack(strFile);
    } catch (const vbs::Error&) {
        if (kept) {
            file_ = std::move(kept->file);
            sections_ = std::move(kept->sections);
            constants_ = std::move(kept->constants);
            index_ = std::move(kept->index);
            loadedKeys_ = std::move(kept->loadedKeys);
            problems_ = std::move(kept->problems);
            constantsSize_ = kept->constantsSize;
        }
        throw;
    }
}

bool clsLanguage::readPack(const QString& strFile)
{
    ClearLanguagePack();
    file_ = strFile;
    problems_.clear();

    QFile file(strFile);
    if (QFileInfo(strFile).isDir() || !file.open(QIODevice::ReadOnly)) {
        report(0, QStringLiteral("cannot read the language pack: %1").arg(file.errorString()));
        return false;
    }
    QString text = nelvo::decodeText(file.readAll());
    file.close();
    // A byte order mark left in place would keep the first line from starting with "[", and that
    // section's lines would be ignored.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);

    const QStringList lines = splitLines(text);
    // Emptied per load, so that only a key repeated within one pack counts as a second definition,
    // not one that replaces an earlier load's value.
    loadedKeys_.clear();
    Section* current = nullptr;
    bool inConstants = false;
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = trimLeadingSpaces(lines.at(i));
        if (line.startsWith(QLatin1Char('['))) {
            if (line.size() < 2)
                report(lineNo, QStringLiteral("a section header without a name"));
            else if (!line.endsWith(QLatin1Char(']')))
                report(lineNo, QStringLiteral("the section header does not end in \"]\"; it names the section \"%1\"")
                                   .arg(line.mid(1, line.size() - 2)));
            // The last character is dropped whatever it is: "[Main]" names "Main", but "[Main"
            // names "Mai", as the report above tells.
            sections_.append(Section{line.size() < 2 ? QString() : line.mid(1, line.size() - 2), {}, {}});
            // Points into sections_, which an append may move, so it must be set anew after each
            // one.
            current = &sections_.last();
            inConstants = current->name.compare(ConstantsSection, Qt::CaseInsensitive) == 0;
            continue;
        }
        if (line.startsWith(QLatin1Char(';')) || !current)
            continue;
        if (inConstants) {
            defineConstant(line, lineNo);
            continue;
        }
        current->body += line + LineEnd;
        // Grows in step with the body, blank lines included, so body line n is at index n - 1.
        // Comment lines enter neither, which is why the file's numbers have to be kept.
        current->lines.append(lineNo);
    }
    return true;
}

// One line of the constants section: Key = expression. The expression goes
// straight to the engine's Eval, no reset and no wrapper; a failure skips
// the line and loading goes on.
void clsLanguage::defineConstant(const QString& line, int lineNo)
{
    if (line.trimmed().isEmpty())
        return;
    // The first "=" divides the line, so the expression may hold more of them: "Same = 1 = 1"
    // defines Same by the comparison 1 = 1.
    const qsizetype eq = line.indexOf(QLatin1Char('='));
    if (eq < 0) {
        report(lineNo, QStringLiteral("a constant needs the form Key = expression"));
        return;
    }
    const QString key = line.left(eq).trimmed();
    if (key.isEmpty()) {
        report(lineNo, QStringLiteral("a constant without a key"));
        return;
    }
    const QString expression = line.mid(eq + 1);
    if (expression.trimmed().isEmpty()) {
        report(lineNo, QStringLiteral("the constant \"%1\" has no value").arg(key));
        return;
    }
    vbs::Value value;
    try {
        vbs::Engine& engine = script().PreparedEngine();
        const RunningPackCode running(running_);
        engine.ClearError();
        value = engine.Eval(expression.toStdU16String());
    } catch (const vbs::Error& e) {
        report(lineNo, QStringLiteral("the constant \"%1\" cannot be evaluated: %2")
                           .arg(key, errorText(e.number(), QString::fromStdString(e.description()))));
        return;
    } catch (const std::exception& e) {
        report(lineNo, QStringLiteral("the constant \"%1\" cannot be evaluated: %2").arg(key, QString::fromLocal8Bit(e.what())));
        return;
    }
    const QString folded = foldKey(key);
    const auto it = index_.constFind(folded);
    const bool known = it != index_.constEnd();
    // A redefinition swaps its old share for the new one: with 100 in use, replacing a
    // 10-character text by one of 4 gives 100 - 10 + 4 = 94.
    const qsizetype size = constantsSize_ - (known ? textSize(constants_.at(*it).value) : 0) + textSize(value);
    const QString source = QStringLiteral("clsLanguage.LoadLanguagePack");
    // Both caps are checked outside the try above, so going over ends the load instead of being
    // reported as one bad line, and before the constant is stored.
    nelvo::checkScriptCap(constants_.size() + (known ? 0 : 1), nelvo::caps::LanguageConstants,
                          "constants in the language pack", source);
    nelvo::checkScriptCap(size, nelvo::caps::LanguageText, "characters in the language pack's constants", source);
    constantsSize_ = size;
    if (loadedKeys_.contains(folded))
        report(lineNo, QStringLiteral("the constant \"%1\" is defined a second time; this definition holds").arg(key));
    loadedKeys_.insert(folded);
    if (known) {
        // The entry keeps its place and the spelling of its first definition; only the value
        // changes.
        constants_[*it].value = value;
        return;
    }
    index_.insert(folded, int(constants_.size()));
    constants_.append(Entry{key, value});
}

void clsLanguage::SetLanguageInForm(QObject* Form)
{
    refuseWhileRunning("SetLanguageInForm");
    if (!Form)
        return;
    const QString name = Form->objectName();
    if (name.isEmpty())
        return;
    const Section* section = nullptr;
    for (const Section& s : sections_) {
        // A window that is itself named "constants" finds no section, since those lines are no
        // window code.
        if (s.name.compare(name, Qt::CaseInsensitive) == 0 && s.name.compare(ConstantsSection, Qt::CaseInsensitive) != 0) {
            section = &s;
            break;
        }
    }
    if (!section)
        return;

    // The body ends in a line end, so the split gives one empty piece at the end. Empty pieces get
    // no prefix but stay in the list, which keeps the line count of the code equal to that of the
    // body.
    QStringList lines = section->body.split(LineEnd);
    for (QString& line : lines)
        if (!line.isEmpty())
            line.prepend(QStringLiteral("Array."));
    const QString code = lines.join(LineEnd);

    clsScript& host = script();
    try {
        // The count also protects the section pointer: code that cleared or reloaded this pack
        // during the run would free the section it points to.
        const RunningPackCode running(running_);
        host.Execute(code, QVariant::fromValue<QObject*>(Form));
    } catch (const vbs::Error& e) {
        report(0, QStringLiteral("section [%1]: %2").arg(section->name, errorText(e.number(), QString::fromStdString(e.description()))));
        return;
    } catch (const std::exception& e) {
        report(0, QStringLiteral("section [%1]: %2").arg(section->name, QString::fromLocal8Bit(e.what())));
        return;
    }
    // Execute does not throw when the script fails; it returns an empty value and leaves the error
    // here.
    const vbs::LastError& err = host.lastError();
    if (err.number == 0)
        return;
    // The error's line counts in the code handed over, one body line each.
    const int lineNo = err.line >= 1 && err.line <= section->lines.size() ? section->lines.at(err.line - 1) : 0;
    QString message = QStringLiteral("section [%1]: %2").arg(section->name, errorText(err.number, fromU16(err.description)));
    if (lineNo == 0 && !err.text.empty())
        message += QStringLiteral(" in \"%1\"").arg(fromU16(err.text));
    report(lineNo, message);
}

QVariant clsLanguage::EnumLanguagePacks(const QString& sFolder, const QString& sExtension) const
{
    nelvo::checkScriptPath(sFolder, QStringLiteral("clsLanguage.EnumLanguagePacks"));
    // The file utilities hold no state, so a local one serves as well as the game's.
    const clsFileSystem fs;
    const QString folder = fs.ValidPath(sFolder);
    // Asks for files of any name first, so that a folder with files but no match still gives a
    // list, an empty one.
    if (fs.GetFolderList(folder, QStringLiteral("*"), 0).isEmpty())
        return {};
    return fs.GetFolderList(folder, sExtension, 0);
}

void clsLanguage::ClearLanguagePack()
{
    refuseWhileRunning("ClearLanguagePack");
    sections_.clear();
}

QObject* clsLanguage::Clone() const
{
    return clsBridge::giveToScript(new clsLanguage());
}

QString clsLanguage::Constant(const QString& Key) const
{
    const auto it = index_.constFind(foldKey(Key));
    if (it == index_.constEnd()) {
        if (!missingReported_.contains(foldKey(Key))) {
            // Noted before reporting: a slot on ProblemReported that looks up the same key would
            // otherwise report it again without end. Loading does not empty this set, so a key is
            // reported once in the pack's lifetime.
            missingReported_.insert(foldKey(Key));
            report(0, QStringLiteral("the constant \"%1\" is missing; its key is shown instead").arg(Key));
        }
        return Key;
    }
    const vbs::Value& value = constants_.at(*it).value;
    if (value.isString())
        return fromU16(value.asString());
    try {
        return fromU16(vbs::toString(value));
    } catch (const std::exception&) {
        return Key; // Null, an object or an array has no text
    }
}

QObject* clsLanguage::Constant() const
{
    // The QPointer turns null if the collection is destroyed, and the next call then makes a new
    // one.
    if (!collection_)
        collection_ = new clsConstants(const_cast<clsLanguage*>(this));
    return collection_;
}

bool clsLanguage::HasConstant(const QString& Key) const
{
    return index_.contains(foldKey(Key));
}

QStringList clsLanguage::ConstantKeys() const
{
    QStringList keys;
    for (const Entry& e : constants_)
        keys.append(e.key);
    return keys;
}

vbs::Value clsLanguage::ConstantValue(const QString& Key) const
{
    const auto it = index_.constFind(foldKey(Key));
    return it == index_.constEnd() ? vbs::Value() : constants_.at(*it).value;
}

QString LanguageText(const QString& Key)
{
    // The QPointer is null again once the pack is destroyed, so a late call still gets its key
    // back.
    return AppLanguage ? AppLanguage->Constant(Key) : Key;
}
