#pragma once
// The small window that shows the high-score table.

#include <QList>
#include <QLocale>
#include <QString>
#include <QWidget>

#include <functional>

struct HighscoreEntry;
class QTreeWidget;
class QPushButton;

class QKeyEvent;

class frmHighscores : public QWidget {
    Q_OBJECT
public:
    explicit frmHighscores(QWidget* parent = nullptr);

    // Shows the best results, at most Limit of them.
    void setEntries(const QList<HighscoreEntry>& entries, int Limit = 20);

    // The caption, the column headers, the button and the dates in the game's language:
    // Text gives the text for a language constant's key, or the English one
    // it is handed when the pack has none.
    using TextLookup = std::function<QString(const QString& Key, const QString& English)>;
    void setTexts(const TextLookup& Text);

    QTreeWidget* lstScores;
    QPushButton* cmdClose;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void fitColumns();

    QLocale locale_; // the dates are written in the pack's language
};
