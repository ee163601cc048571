#include "rules/clsScript.h"

#include <memory>

#include "rules/clsBridge.h"

namespace {

clsScript::Hooks& hooks()
{
    static clsScript::Hooks h;
    return h;
}

const std::u16string WrapperHead = u"Function Value(Array)\r\n";
const std::u16string WrapperTail = u"\r\nEnd Function";

} // namespace

clsScript::clsScript(QObject* parent) : QObject(parent) {}

clsScript::~clsScript() = default;

void clsScript::setHostObjects(QObject* game, QObject* form, QObject* net)
{
    game_ = game;
    form_ = form;
    net_ = net;
    gameRef_ = clsBridge::wrap(game);
    formRef_ = clsBridge::wrap(form);
    netRef_ = clsBridge::wrap(net);
}

void clsScript::prepare(vbs::Engine& engine)
{
    engine.Reset();
    engine.UseSafeSubset = true;
    engine.AllowUI = false;
    engine.AddObject(u"Game", gameRef_);
    engine.AddObject(u"Form", formRef_);
    engine.AddObject(u"Net", netRef_);
}

vbs::Value clsScript::Execute(const QString& Scode, const vbs::Value& Paramenter)
{
    // Code run from inside a run of this host (a script calling
    // Game.Script.Execute) gets an engine of its own: resetting the busy one
    // would pull the code from under the running script.
    std::unique_ptr<vbs::Engine> nested;
    vbs::Engine* engine = &engine_;
    if (running_ > 0) {
        nested = std::make_unique<vbs::Engine>();
        engine = nested.get();
    }
    struct Running {
        int& depth;
        explicit Running(int& d) : depth(d) { ++depth; }
        ~Running() { --depth; }
    } running(running_);

    lastError_ = {};
    try {
        prepare(*engine);
        std::u16string code;
        code.reserve(WrapperHead.size() + size_t(Scode.size()) + WrapperTail.size());
        code.append(WrapperHead).append(Scode.toStdU16String()).append(WrapperTail);
        engine->AddCode(code);
        return engine->Run(u"Value", {Paramenter});
    } catch (const vbs::Error& e) {
        lastError_ = engine->Error();
        if (lastError_.number == 0) {
            lastError_.number = e.number();
            lastError_.description = vbs::fromUtf8(e.description());
            lastError_.source = vbs::fromUtf8(e.source());
            lastError_.line = e.line;
            lastError_.column = e.column;
        }
    } catch (const std::bad_alloc&) {
        lastError_ = {};
        lastError_.number = vbs::err::OutOfMemory;
        lastError_.description = vbs::fromUtf8(vbs::errorText(vbs::err::OutOfMemory));
    } catch (const std::exception& e) {
        lastError_ = {};
        lastError_.number = 51;
        lastError_.description = vbs::fromUtf8(std::string("Internal error: ") + e.what());
    }
    // The wrapper's first line is not the caller's.
    lastError_.line = lastError_.line > 1 ? lastError_.line - 1 : 0;
    emit ScriptFailed(lastErrorText());
    return {};
}

QVariant clsScript::Execute(const QString& Scode, const QVariant& Paramenter)
{
    vbs::Value parameter;
    try {
        parameter = clsBridge::toValue(Paramenter);
    } catch (const vbs::Error& e) {
        reportFailure(e.number(), QString::fromStdString(e.description()), QStringLiteral("clsScript.Execute"));
        return {};
    }
    const vbs::Value result = Execute(Scode, parameter);
    return clsBridge::toVariant(result);
}

QString clsScript::lastErrorText() const
{
    if (lastError_.number == 0)
        return {};
    QString text = QStringLiteral("error %1: %2").arg(lastError_.number).arg(QString::fromStdU16String(lastError_.description));
    return lastError_.line > 0 ? QStringLiteral("line %1: %2").arg(lastError_.line).arg(text) : text;
}

void clsScript::reportFailure(int number, const QString& description, const QString& source)
{
    lastError_ = {};
    lastError_.number = number;
    lastError_.description = description.isEmpty() ? vbs::fromUtf8(vbs::errorText(number)) : description.toStdU16String();
    lastError_.source = source.toStdU16String();
    emit ScriptFailed(lastErrorText());
}

void clsScript::setHooks(Hooks h)
{
    hooks() = std::move(h);
}

QObject* clsScript::AddControl(const QString& Class, const QString& Name, QObject* Parent)
{
    return hooks().addControl ? hooks().addControl(Class, Name, Parent) : nullptr;
}

QObject* clsScript::ScriptForms()
{
    return hooks().forms ? hooks().forms() : nullptr;
}

QObject* clsScript::ScriptPlugins()
{
    return hooks().plugins ? hooks().plugins() : nullptr;
}

void clsScript::Quit()
{
    if (hooks().quit)
        hooks().quit();
}
