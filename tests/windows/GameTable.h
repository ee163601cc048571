#pragma once
// A local game on screen for the window tests: the game, the main window and
// the start game dialog wired as start-up wires them, a game type file in a
// temporary program folder, dice that fall as the test says, and mouse
// clicks on the real controls.

#include <QComboBox>
#include <QInputDialog>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <deque>
#include <memory>

#include "controls/usrBoard.h"
#include "controls/usrDices.h"
#include "game/clsGame.h"
#include "game/clsRandom.h"
#include "game/clsTurn.h"
#include "rules/clsType.h"
#include "windows/frmMain.h"
#include "windows/frmPlayers.h"
#include "SmallGameType.h"
#include "WindowTestHelpers.h"

namespace windowtest {

// Each free die shows Rolls values in a throw; the faces come from Faces,
// then 1s.
struct DiceScript : clsRandom {
    DiceScript() : clsRandom(1) {}
    std::deque<int> faces;
    int rolls = 1;
    int Between(int Low, int High) override
    {
        if (Low == 1 && High == 11)
            return rolls;
        if (faces.empty())
            return Low;
        const int f = faces.front();
        faces.pop_front();
        return f;
    }
};

inline void writeType(const QString& path, const TypeEntries& entries)
{
    clsType type;
    for (const auto& [region, name, code] : entries)
        type.AddType(region, name, code);
    type.SaveData(path);
}

struct GameTable {
    QTemporaryDir dir;
    RecordingSink sink;
    DiceScript dice;
    clsGame game;
    std::unique_ptr<frmMain> main;
    std::unique_ptr<frmPlayers> players;

    GameTable()
    {
        installModalWatchdog();
        writeType(dir.filePath("Small.gtf"), smallType());
        game.setMessageSink(&sink);
        main = std::make_unique<frmMain>();
        main->setGame(&game);
        game.setForm(main.get());
        main->setThrowPause(0);
        main->Turn()->setRandom(&dice);
        main->InitializeControls();
        players = std::make_unique<frmPlayers>(main.get());
        players->setProgramFolder(dir.path());
        QObject::connect(main.get(), &frmMain::Closed, players.get(), [this] { players->show(); });
        players->show();
    }
    ~GameTable()
    {
        players.reset();
        main.reset();
    }

    // The input box of Add player, answered with Name (or cancelled).
    void addPlayer(const QString& Name, bool cancel = false)
    {
        onNextModal([=](QWidget* w) {
            auto* box = qobject_cast<QInputDialog*>(w);
            ASSERT_TRUE(box);
            box->setTextValue(Name);
            cancel ? box->reject() : box->accept();
        });
        QTest::mouseClick(players->cmdAdd, Qt::LeftButton);
    }
    void chooseType(const QString& File) { players->cmbGameTypes->setCurrentText(File); }
    void start(const QStringList& Names, const QString& Type = "Small.gtf")
    {
        for (const QString& n : Names)
            addPlayer(n);
        chooseType(Type);
        QTest::mouseClick(players->cmdStart, Qt::LeftButton);
    }

    clsDatabase& sheet() { return *main->Board()->Lines(); }
    usrDices& dices() { return *main->Dices(); }
    QPushButton& throwButton() { return *main->ThrowButton(); }

    // The free dice fall as Faces, in die order.
    void throwDice(std::initializer_list<int> Faces)
    {
        dice.faces.assign(Faces);
        QTest::mouseClick(&throwButton(), Qt::LeftButton);
    }
    void clickDie(int Index)
    {
        const usrDices& d = dices();
        const int x = d.DiceSpace() + Index * (d.DiceWidth() + d.DiceSpace()) + d.DiceWidth() / 2;
        QTest::mouseClick(main->Dices(), Qt::LeftButton, {}, QPoint(x, d.DiceSpace() + d.DiceHeight() / 2));
    }
    int line(const QString& Label) { return sheet().FindCellInRow(0, Label, 0, 0); }
    int lastLine() { return sheet().LineCount() - 1; }
    // The top of a line on the board, as the board lays the lines out.
    int lineTop(int Line)
    {
        int y = main->Board()->FrameHeight();
        for (int j = 0; j < Line; ++j)
            y += (sheet().LineType(j) == 0 ? main->Board()->CellHeight() : 0) + sheet().LineSpace(j);
        return y;
    }
    // A click on cell Cell of a line (the label when 0).
    void clickCell(int Line, int Cell = 0)
    {
        int x = main->Board()->FrameWidth();
        for (int i = 0; i < Cell; ++i)
            x += sheet().CellWidth(Line, i) + sheet().CellSpace(Line, i);
        const QPoint at(x + sheet().CellWidth(Line, Cell) / 2, lineTop(Line) + main->Board()->CellHeight() / 2);
        QTest::mouseClick(main->Board(), Qt::LeftButton, {}, at);
    }
    void clickLine(const QString& Label, int Cell = 0) { clickCell(line(Label), Cell); }

    QString cell(const QString& Label, int Player) { return sheet().CellText(line(Label), Player + 1); }
    bool isPreview(int Line, int Player) { return sheet().CellForeColor(Line, Player + 1) == "255"; }
};

} // namespace windowtest
