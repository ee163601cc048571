#pragma once
// How the user's locale writes amounts of money. Holds nothing: every
// property asks the platform afresh, so a changed locale shows at the next
// read. Numeric items come back as text ("2", not 2); an item the platform
// cannot give is the empty text.
//
// The C locales (C, POSIX, C.UTF-8) have no money formats: under them every
// item is the empty text, Grouping included, the same as under a locale that
// is not installed. A locale that has money formats but groups no digits
// gives Grouping "0".

#include <QObject>
#include <QString>

class clsLocalInfo : public QObject {
    Q_OBJECT
public:
    explicit clsLocalInfo(QObject* parent = nullptr);

    Q_INVOKABLE QString LocalSymbol() const;
    Q_INVOKABLE QString IntlSymbol() const;
    Q_INVOKABLE QString DecimalSeparator() const;
    Q_INVOKABLE QString ThousandSeparator() const;
    // Group sizes from the decimal point leftwards, ";"-separated; a final
    // ";0" means the last size repeats ("3;0" for 1.234.567).
    Q_INVOKABLE QString Grouping() const;
    Q_INVOKABLE QString LocalDigits() const;
    Q_INVOKABLE QString IntlDigits() const;
    // 0 "$1", 1 "1$", 2 "$ 1", 3 "1 $".
    Q_INVOKABLE QString PosCurrencyMode() const;
    // 0 to 15, the classic numbering of negative formats ("-1 $" is 8).
    Q_INVOKABLE QString NegCurrencyMode() const;
    // 0 parentheses, 1 sign before amount and symbol, 2 after them,
    // 3 just before the symbol, 4 just after it.
    Q_INVOKABLE QString PosSignPosition() const;
    Q_INVOKABLE QString NegSignPosition() const;
    Q_INVOKABLE QString MonSymPrecedesPosAmt() const;
    Q_INVOKABLE QString MonSymSepBySpaceFromPosAmt() const;
    Q_INVOKABLE QString MonSymPrecedesNegAmt() const;
    Q_INVOKABLE QString MonSymSepBySpaceFromNegAmt() const;
    Q_INVOKABLE QString EnglishCurrencyName() const;
    Q_INVOKABLE QString NativeCurrencyName() const;

    Q_INVOKABLE QObject* Clone() const;

    // The locale whose money formats the user sees: LC_ALL, else
    // LC_MONETARY, else LANG (the first that is set and not empty), else "C".
    static QString monetaryLocaleName();
};
