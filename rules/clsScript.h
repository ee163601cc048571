#pragma once
// The script host: runs a piece of game type or language pack code with one
// parameter on its own engine. Every run is restricted: safe subset, no user
// interface, the step, time and size limits of the engine.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <functional>

#include "vbscript/Engine.h"

class clsScript : public QObject {
    Q_OBJECT
public:
    explicit clsScript(QObject* parent = nullptr);
    ~clsScript() override;

    // The engine object (language packs call its Eval directly).
    vbs::Engine& ScriptEngine() { return engine_; }
    // The engine reset and set up as Execute sets it up (safe subset, no
    // user interface, Game, Form and Net), for a caller that evaluates an
    // expression on it directly.
    vbs::Engine& PreparedEngine()
    {
        prepare(engine_);
        return engine_;
    }

    // The objects a run reaches as "Game", "Form" and "Net". Held weakly: an
    // object destroyed later is a script error, never a crash.
    void setHostObjects(QObject* game, QObject* form, QObject* net);
    // Adds Game, Form and Net to an engine of the caller's, as every run
    // here sees them (a tool that runs whole scripts on its own engine).
    void AddHostObjects(vbs::Engine& engine) const;
    QObject* hostGame() const { return game_; }
    QObject* hostForm() const { return form_; }
    QObject* hostNet() const { return net_; }

    // Resets the engine, adds Game, Form and Net, wraps Scode as
    // "Function Value(Array)" CR LF Scode CR LF "End Function" and runs it
    // with Paramenter. On an error returns an empty value and keeps the error
    // (its line counted in Scode, not in the wrapper) in lastError().
    vbs::Value Execute(const QString& Scode, const vbs::Value& Paramenter);
    // The same with a QObject (a window, a dice vector) or a plain QVariant as parameter.
    Q_INVOKABLE QVariant Execute(const QString& Scode, const QVariant& Paramenter);

    // The error of the last Execute, or number 0 when it succeeded.
    const vbs::LastError& lastError() const { return lastError_; }
    // "line 3: error 13: Type mismatch" for the last error; empty when none.
    QString lastErrorText() const;

    // Reports a failure that the caller of Execute found in its result (a
    // value that is not a number) as a script error: sets lastError() and
    // raises ScriptFailed.
    void reportFailure(int number, const QString& description, const QString& source);

    // What later parts of the program provide to scripts: the open windows,
    // the plug-ins, shutdown. Set once by the game; until then the members
    // below give Nothing and do nothing.
    struct Hooks {
        std::function<QObject*()> forms;
        std::function<QObject*()> plugins;
        std::function<void()> quit;
    };
    static void setHooks(Hooks hooks);

    // The control that Parent's control collection adds for class id Class
    // under Name: a new widget on Parent, named Name, shown, reached by name
    // like the window's other controls. Class is a VB class id such as
    // "VB.CommandButton" (see the table in the source), in any case. Raises
    // vbs::Error and creates nothing when Parent is no widget, Class unknown,
    // Name no valid name or already taken on Parent's window.
    Q_INVOKABLE QObject* AddControl(const QString& Class, const QString& Name, QObject* Parent);
    // The collection of the program's open windows.
    Q_INVOKABLE QObject* ScriptForms();
    // The plug-in collection.
    Q_INVOKABLE QObject* ScriptPlugins();
    // The shutdown procedure.
    Q_INVOKABLE void Quit();

signals:
    // Raised when an Execute fails, after lastError() is set.
    void ScriptFailed(const QString& message);

private:
    void prepare(vbs::Engine& engine);

    vbs::Engine engine_;
    QPointer<QObject> game_, form_, net_;
    vbs::ObjectRef gameRef_, formRef_, netRef_; // bridged once, reused by every run
    vbs::LastError lastError_;
    int running_ = 0; // nested Execute calls on this host
    // Code given to Execute and its wrapped form: a dice vector runs the
    // same condition for every element, a game type the same categories
    // for every throw.
    struct Wrapped {
        QString scode;
        std::u16string code;
        size_t hash = 0; // of code, for the engine to find its program again
    };
    Wrapped wrapped_[64][2]; // two ways a set, the one found last first
};
