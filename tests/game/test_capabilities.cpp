// What a game type received from another computer can do through the game's
// objects: the game on this computer, nothing beyond it. Each case is code
// as a hostile host could send it, run as a category is.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include "Scene.h"
#include "net/clsNetGame.h"
#include "rules/clsBridge.h"
#include "rules/clsScript.h"
#include "socket/clsSocket.h"
#include "vbscript/Convert.h"

namespace {

struct Outcome {
    int number;
    QString description;
    QString value;
};

Outcome run(clsScript& script, const QString& code)
{
    const vbs::Value v = script.Execute(code, vbs::Value());
    QString text;
    if (!v.isObject() && !v.isArray())
        text = QString::fromStdU16String(vbs::toString(v.isNull() ? vbs::Value() : v));
    return {script.lastError().number, QString::fromStdU16String(script.lastError().description), text};
}

} // namespace

// The network, waits, ending the program, the turn flow and the game type's
// file are refused, whatever object they are reached through; the network's
// state stays readable.
TEST(Capabilities, WhatReachesBeyondTheGameIsRefused)
{
    Scene s;
    clsScript& script = *s.game.Script();
    const char* refused[] = {
        "i = 1 : Value = Net.FileSection(\"/etc/passwd\", i)",
        "Net.StartServer 18761",
        "Net.Connect \"127.0.0.1\", 18761",
        "Net.Broadcast \"CHAT x\"",
        "Net.SendFile Nothing, \"/etc/passwd\", True",
        "Net.SendMessage \"hello\", \"\"",
        "Net.SetSettings \"Classic.gtf\", True",
        "Net.AddPlayer \"Mallory\"",
        "Net.KillClients",
        "Net.CloseConnection",
        "Net.StartWaitForSend",
        "Value = Net.WaitForSend",
        "Value = Net.WaitForRespond",
        "Net.Name = \"Host\"",
        "Net.NetStatus = 2",
        "Game.NetGame.StartServer 18761",
        "Game.Script.Quit",
        "Game.Types.SaveData \"stolen.gtf\"",
        "Game.Types.FileName = \"/etc/passwd\"",
        "Game.NewGame",
        "Game.NextPlayer",
        "Value = Game.CheckForWinners",
        "Set Game.DataBase = Nothing",
    };
    for (const char* code : refused) {
        const Outcome r = run(script, code);
        EXPECT_EQ(r.number, 70) << code << ": " << r.description.toStdString();
        EXPECT_TRUE(r.description.startsWith("Permission denied")) << code;
    }
    EXPECT_EQ(s.game.NetGame()->PrimarySocket(), nullptr) << "no socket was opened";

    // A socket, however a script got hold of one: its state only.
    clsSocket socket;
    const vbs::Value held = clsBridge::wrapValue(&socket);
    for (const char* code : {"Array.Listen", "Array.Bind 18761", "Array.Connect \"127.0.0.1\", 18761",
                             "Array.RemotePort = 18761", "Array.SendData \"x\"", "Array.CloseSocket"}) {
        script.Execute(code, held);
        EXPECT_EQ(script.lastError().number, 70) << code;
    }
    EXPECT_EQ(socket.State(), 0);
    EXPECT_EQ(socket.RemotePort(), 0);
    script.Execute("Value = Array.State & Array.LocalPort", held);
    EXPECT_EQ(script.lastError().number, 0);
    EXPECT_TRUE(s.game.Types()->FileName().isEmpty());

    const char* allowed[] = {
        "Value = Net.NetStatus",
        "Value = Net.NetType",
        "Value = Net.Name",
        "Value = Net.Connected",
        "Value = Net.ClientCount",
        "Value = Net.LocalPlayer",
        "Value = Game.Players.PlayerName(0)",
        "Game.Players.PlayerName(1) = \"Eve\"",
        "Game.Types.AddType 5, \"Extra\", \"Value = 1\"",
        "Value = Game.Types.GameCount",
        "Game.Dices.DiceValue(0) = 6",
        "Value = Game.Script.Execute(\"Value = 7\", 0)",
        "Value = Game.Language.Clone.HasConstant(\"x\")",
    };
    for (const char* code : allowed) {
        const Outcome r = run(script, code);
        EXPECT_EQ(r.number, 0) << code << ": " << r.description.toStdString();
    }
    EXPECT_EQ(s.players().PlayerName(QVariant(1)), "Eve");
}

// Qt's own controls on a window: texts, state and visibility may change;
// a click, the clipboard, a style sheet or closing the window may not.
TEST(Capabilities, WindowControlsKeepTheirTextsButNotTheirActs)
{
    Scene s;
    QWidget form;
    form.setObjectName("frmTest");
    auto* button = new QPushButton("Listen", &form);
    button->setObjectName("cmdListen");
    auto* box = new QCheckBox(&form);
    box->setObjectName("chkSave");
    auto* field = new QLineEdit(&form);
    field->setObjectName("txtName");
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    s.game.setForm(&form);
    clsScript& script = *s.game.Script();

    const char* allowed[] = {
        "Form.Caption = \"Nelvo\"",
        "Form.cmdListen.Caption = \"&Wait\"",
        "Form.cmdListen.ToolTipText = \"tip\"",
        "Form.cmdListen.Enabled = False",
        "Form.chkSave.Value = 1",
        "Form.txtName.Text = \"Zoe\"",
        "Form.txtName.setText \"Zoe\"",
        "Form.txtName.clear",
        "Value = Form.cmdListen.text",
        "Form.cmdListen.text = \"Go\"",
    };
    for (const char* code : allowed)
        EXPECT_EQ(run(script, code).number, 0) << code;
    EXPECT_EQ(form.windowTitle(), "Nelvo");
    EXPECT_EQ(button->text(), "Go");
    EXPECT_TRUE(box->isChecked());

    const char* refused[] = {
        "Form.cmdListen.click",
        "Form.cmdListen.animateClick",
        "Form.chkSave.toggle",
        "Form.txtName.paste",
        "Form.txtName.copy",
        "Form.close",
        "Form.styleSheet = \"*{background:url(/etc/passwd)}\"",
        "Form.setStyleSheet \"x\"",
        "Form.minimumWidth = 100000",
        "Form.showFullScreen",
    };
    for (const char* code : refused)
        EXPECT_EQ(run(script, code).number, 70) << code;
    EXPECT_EQ(clicks, 0);
    // A size is a picture to paint: no larger than a large screen.
    EXPECT_EQ(run(script, "Form.Width = 600 : Form.Height = 400").number, 0);
    EXPECT_EQ(run(script, "Form.Width = 100000").number, 380);
    EXPECT_EQ(run(script, "Form.Height = -1").number, 380);
    EXPECT_EQ(form.size(), QSize(600, 400));
    // A text a script gives is text: no image is loaded from the file it names.
    auto* label = new QLabel(&form);
    label->setObjectName("lblInfo");
    const QString image = "<img src='/etc/nelvo-test.png'>";
    EXPECT_EQ(run(script, "Form.lblInfo.Caption = \"" + image + "\" : Form.cmdListen.ToolTipText = \"" + image + "\"").number, 0);
    EXPECT_EQ(label->textFormat(), Qt::PlainText);
    EXPECT_EQ(label->text(), image);
    EXPECT_FALSE(button->toolTip().contains("<img")) << button->toolTip().toStdString();
    EXPECT_TRUE(button->toolTip().contains("&lt;img"));
    EXPECT_EQ(run(script, "Form.lblInfo.Caption = \"plain\" : Form.cmdListen.ToolTipText = \"tip\"").number, 0);
    EXPECT_EQ(button->toolTip(), "tip");

    // A text stays in the control: bounded too.
    EXPECT_EQ(run(script, "Form.Caption = Space(100000)").number, 7);
    EXPECT_EQ(run(script, "Form.txtName.setText Space(100000)").number, 7);
    EXPECT_EQ(form.windowTitle(), "Nelvo");
    EXPECT_TRUE(form.styleSheet().isEmpty());
    s.game.setForm(nullptr);
}

// One deadline for everything a run starts: runs nested through the game's
// objects share it, so neither a loop of them nor a chain ends later than
// the outer run's limit (2 s) by more than a little.
TEST(Capabilities, NestedRunsShareTheOuterDeadline)
{
    Scene s({"Ann"}, {{0, "Ones", "Value = Array.Condition(\"t = Timer : Do While Timer - t < 1.9 : Loop : Value = True\")"}});
    clsScript& script = *s.game.Script();
    const char* codes[] = {
        "For i = 1 To 100000 : x = Game.Script.Execute(\"t = Timer : Do While Timer - t < 1.9 : Loop\", 0) : Next",
        "Value = Game.Script.Execute(Game.Types.GameCode(\"Chain\"), 0)",
        "On Error Resume Next\r\nFor i = 1 To 100000 : x = Game.Script.Execute(\"Do : Loop\", 0) : Next\r\nValue = 1",
        "Value = Game.Types.CalulateValue(\"Ones\", Game.Dices.DiceArray)",
    };
    // Each link waits a while, then starts the next.
    s.game.Types()->AddType(5, "Chain", "t = Timer : Do While Timer - t < 0.3 : Loop\r\n"
                                        "Value = Game.Script.Execute(Game.Types.GameCode(\"Chain\"), 0)");
    for (const char* code : codes) {
        QElapsedTimer clock;
        clock.start();
        const Outcome r = run(script, code);
        EXPECT_EQ(r.number, 9001) << code << ": " << r.number << " " << r.description.toStdString();
        EXPECT_LT(clock.elapsed(), 3000) << code;
    }
}

// What a script makes our objects keep is bounded: the roster, the game
// type, clones. Going over is error 7 and stores nothing more.
TEST(Capabilities, HostSideStorageIsBounded)
{
    Scene s;
    clsScript& script = *s.game.Script();
    const int players = s.players().PlayerCount();
    EXPECT_EQ(run(script, "For i = 1 To 100000 : Game.Players.AddPlayer Space(1000000) : Next").number, 7);
    EXPECT_EQ(s.players().PlayerCount(), players);
    EXPECT_EQ(run(script, "For i = 1 To 100000 : Game.Players.AddPlayer \"P\" & i : Next").number, 7);
    EXPECT_LE(s.players().PlayerCount(), 1000);

    const int entries = s.game.Types()->GameCount();
    EXPECT_EQ(run(script, "Game.Types.AddType 0, \"T\", Space(16000000)").number, 7);
    EXPECT_EQ(s.game.Types()->GameCount(), entries);

    EXPECT_EQ(run(script, "Dim a(200000)\r\nFor i = 0 To 200000 : Set a(i) = Game.Language.Clone : Next").number, 7);
    EXPECT_EQ(run(script, "Dim a(200000)\r\nFor i = 0 To 200000 : Set a(i) = Game.FileSystem.Clone : Next").number, 7);
}
