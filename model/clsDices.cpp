/*
 * Keeps the dice in a vector beside their highest index and reports changes through Changed.
 * Setters for a die pass through write(), which holds the bounds check and the signal in one
 * place. Drawing is handed on, to the model given as surface or to one painter shared by all
 * models.
 */
#include "model/clsDices.h"

#include <QStringList>

#include "support/Text.h"

clsDices::clsDices(QObject* parent) : QObject(parent)
{
    AllocateDices(4);
}

void clsDices::write(int Index, int Die::*field, int value)
{
    if (!IsDice(Index))
        return;
    dice_[Index].*field = value;
    emit Changed();
}

void clsDices::AllocateDices(int Amout)
{
    if (Amout > MaxDiceCount)
        nelvo::raise(vbs::err::InvalidCall, QStringLiteral("usrDices.AllocateDices"));
    // resize() alone would keep the values of dice already there; clearing first makes them all
    // new.
    dice_.clear();
    if (Amout >= 0)
        dice_.resize(Amout + 1);
    diceCount_ = Amout;
    emit Changed();
}

void clsDices::ResetDices(int SelectColor)
{
    // Each blanked die emits Changed, and a slot may allocate fewer dice meanwhile, so IsDice is
    // asked at every step.
    for (int i = 0; i <= diceCount_ && IsDice(i); ++i)
        if (dice_[i].backColor != SelectColor)
            setDiceValue(i, 0);
}

QString clsDices::ToString() const
{
    QStringList parts;
    for (const Die& d : dice_)
        parts << QString::number(d.value) << QString::number(d.backColor);
    return parts.join(QLatin1Char(','));
}

namespace {
clsDices::SurfacePainter surfacePainter = nullptr;
}

void clsDices::setSurfacePainter(SurfacePainter painter)
{
    surfacePainter = painter;
}

void clsDices::DrawDice(QObject* Control, double x, double y, double Width, double Height, int Number)
{
    double pointSpace = 0;
    DrawDice(Control, x, y, Width, Height, Number, pointSpace);
}

void clsDices::DrawDice(QObject* Control, double x, double y, double Width, double Height, int Number,
                        double& PointSpace, int Background, int CircleColor, int CircleBorder, int BorderColor)
{
    // Checked whether or not a window can draw: a script that passes no
    // surface fails the same way in the tools as in the game.
    auto* dice = qobject_cast<clsDices*>(Control);
    // The null test must come first, as isWidgetType() needs an object.
    if (!Control || (!dice && !Control->isWidgetType()))
        nelvo::raise(vbs::err::ObjectRequired, QStringLiteral("usrDices.DrawDice"));
    // Settled before the branch, so the caller gets the distance even when nothing draws: Width 40
    // gives 10.
    PointSpace = pointSpaceFor(Width, PointSpace);
    if (dice)
        emit dice->DrawDiceRequested(Control, x, y, Width, Height, Number, PointSpace, Background, CircleColor,
                                     CircleBorder, BorderColor);
    else if (surfacePainter)
        surfacePainter(Control, x, y, Width, Height, Number, PointSpace, Background, CircleColor, CircleBorder,
                       BorderColor);
}

DiceCounts clsDices::Counts() const
{
    DiceCounts counts;
    for (const Die& d : dice_)
        counts.add(d.value);
    return counts;
}
