#include "support/clsLocalInfo.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringDecoder>

#include <climits>
#include <langinfo.h>
#include <locale.h>

#include "support/Text.h"

namespace {

// The user's monetary locale, opened for one read. LC_CTYPE comes along so
// that CODESET names the encoding of the monetary texts.
class MonetaryLocale {
public:
    MonetaryLocale()
    {
        const QByteArray name = clsLocalInfo::monetaryLocaleName().toLocal8Bit();
        loc_ = newlocale(LC_MONETARY_MASK | LC_CTYPE_MASK, name.constData(), locale_t(nullptr));
        if (!loc_)
            loc_ = newlocale(LC_MONETARY_MASK, name.constData(), locale_t(nullptr));
    }
    ~MonetaryLocale()
    {
        if (loc_)
            freelocale(loc_);
    }
    MonetaryLocale(const MonetaryLocale&) = delete;
    MonetaryLocale& operator=(const MonetaryLocale&) = delete;

    bool ok() const { return loc_ != locale_t(nullptr); }

    QString text(nl_item item) const
    {
        if (!ok())
            return {};
        const char* p = nl_langinfo_l(item, loc_);
        if (!p)
            return {};
        const QByteArray bytes(p);
        const QByteArray codeset(nl_langinfo_l(CODESET, loc_));
        if (codeset.compare("UTF-8", Qt::CaseInsensitive) == 0 || codeset.compare("utf8", Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(bytes);
        QStringDecoder decoder(codeset.constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
        return nelvo::decodeText(bytes);
    }

    // A one-byte numeric item, or -1 when the locale leaves it unspecified.
    int number(nl_item item) const
    {
        if (!ok())
            return -1;
        const char* p = nl_langinfo_l(item, loc_);
        if (!p || *p == CHAR_MAX || static_cast<signed char>(*p) < 0)
            return -1;
        return static_cast<unsigned char>(*p);
    }

    // The group sizes, and whether the last one repeats.
    QList<int> grouping(bool& repeats) const
    {
        QList<int> sizes;
        repeats = false;
        if (!ok())
            return sizes;
        const char* p = nl_langinfo_l(MON_GROUPING, loc_);
        for (; p && *p; ++p) {
            if (*p == CHAR_MAX || static_cast<signed char>(*p) < 0)
                return sizes;
            sizes.append(static_cast<unsigned char>(*p));
        }
        repeats = !sizes.isEmpty();
        return sizes;
    }

private:
    locale_t loc_ = locale_t(nullptr);
};

QString numberText(int n)
{
    return n < 0 ? QString() : QString::number(n);
}

// Whether a space stands between symbol and amount: the value 2 puts it
// between sign and symbol instead, which these properties cannot express.
int spaceFlag(int sepBySpace)
{
    return sepBySpace < 0 ? -1 : (sepBySpace == 1 ? 1 : 0);
}

// The classic negative format number for symbol placement, spacing and sign
// position ("-1 $" is 8). Combinations the classic list lacks take the
// nearest one.
int negativeMode(int precedes, int space, int signPos)
{
    static const int table[2][2][5] = {
        // symbol after the amount: no space, space
        {{4, 5, 7, 6, 7}, {15, 8, 10, 13, 10}},
        // symbol before the amount: no space, space
        {{0, 1, 3, 1, 2}, {14, 9, 11, 9, 12}},
    };
    if (precedes < 0 || space < 0 || signPos < 0 || signPos > 4)
        return -1;
    return table[precedes ? 1 : 0][space ? 1 : 0][signPos];
}

// The Qt locale for a POSIX name such as "de_DE.UTF-8@euro"; nothing for C.
bool qtLocale(QLocale& out)
{
    QString name = clsLocalInfo::monetaryLocaleName();
    const qsizetype cut = name.indexOf(QRegularExpression(QStringLiteral("[.@]")));
    if (cut >= 0)
        name.truncate(cut);
    if (name.isEmpty() || name == QLatin1String("C") || name == QLatin1String("POSIX"))
        return false;
    out = QLocale(name);
    return out.language() != QLocale::C;
}

} // namespace

clsLocalInfo::clsLocalInfo(QObject* parent) : QObject(parent) {}

QString clsLocalInfo::monetaryLocaleName()
{
    for (const char* var : {"LC_ALL", "LC_MONETARY", "LANG"}) {
        const QByteArray value = qgetenv(var);
        if (!value.isEmpty())
            return QString::fromLocal8Bit(value);
    }
    return QStringLiteral("C");
}

QString clsLocalInfo::LocalSymbol() const
{
    return MonetaryLocale().text(CURRENCY_SYMBOL);
}

QString clsLocalInfo::IntlSymbol() const
{
    // The POSIX item carries the separator that follows it ("EUR ").
    return MonetaryLocale().text(INT_CURR_SYMBOL).left(3).trimmed();
}

QString clsLocalInfo::DecimalSeparator() const
{
    return MonetaryLocale().text(MON_DECIMAL_POINT);
}

QString clsLocalInfo::ThousandSeparator() const
{
    return MonetaryLocale().text(MON_THOUSANDS_SEP);
}

QString clsLocalInfo::Grouping() const
{
    const MonetaryLocale loc;
    if (!loc.ok())
        return {};
    bool repeats = false;
    QList<int> sizes = loc.grouping(repeats);
    // "0" is a locale's "no grouping". The C locales (C, POSIX, C.UTF-8) say
    // nothing about money at all, not even a decimal separator: their
    // grouping is as empty as every other item of theirs.
    if (sizes.isEmpty())
        return loc.text(MON_DECIMAL_POINT).isEmpty() ? QString() : QStringLiteral("0");
    // "3;3" repeating is the same as "3" repeating.
    if (repeats)
        while (sizes.size() >= 2 && sizes.last() == sizes.at(sizes.size() - 2))
            sizes.removeLast();
    QStringList parts;
    for (int n : sizes)
        parts.append(QString::number(n));
    if (repeats)
        parts.append(QStringLiteral("0"));
    return parts.join(QLatin1Char(';'));
}

QString clsLocalInfo::LocalDigits() const
{
    return numberText(MonetaryLocale().number(FRAC_DIGITS));
}

QString clsLocalInfo::IntlDigits() const
{
    return numberText(MonetaryLocale().number(INT_FRAC_DIGITS));
}

QString clsLocalInfo::PosCurrencyMode() const
{
    const MonetaryLocale loc;
    const int precedes = loc.number(P_CS_PRECEDES);
    const int space = spaceFlag(loc.number(P_SEP_BY_SPACE));
    if (precedes < 0 || space < 0)
        return {};
    return QString::number(precedes ? (space ? 2 : 0) : (space ? 3 : 1));
}

QString clsLocalInfo::NegCurrencyMode() const
{
    const MonetaryLocale loc;
    return numberText(negativeMode(loc.number(N_CS_PRECEDES), spaceFlag(loc.number(N_SEP_BY_SPACE)),
                                   loc.number(N_SIGN_POSN)));
}

QString clsLocalInfo::PosSignPosition() const
{
    return numberText(MonetaryLocale().number(P_SIGN_POSN));
}

QString clsLocalInfo::NegSignPosition() const
{
    return numberText(MonetaryLocale().number(N_SIGN_POSN));
}

QString clsLocalInfo::MonSymPrecedesPosAmt() const
{
    const int n = MonetaryLocale().number(P_CS_PRECEDES);
    return numberText(n < 0 ? n : (n ? 1 : 0));
}

QString clsLocalInfo::MonSymSepBySpaceFromPosAmt() const
{
    return numberText(spaceFlag(MonetaryLocale().number(P_SEP_BY_SPACE)));
}

QString clsLocalInfo::MonSymPrecedesNegAmt() const
{
    const int n = MonetaryLocale().number(N_CS_PRECEDES);
    return numberText(n < 0 ? n : (n ? 1 : 0));
}

QString clsLocalInfo::MonSymSepBySpaceFromNegAmt() const
{
    return numberText(spaceFlag(MonetaryLocale().number(N_SEP_BY_SPACE)));
}

// Qt names currencies in the language of a locale; the English name comes
// from any English locale that uses the same currency ("Euro" from en_DE).
QString clsLocalInfo::EnglishCurrencyName() const
{
    QLocale user;
    const bool known = qtLocale(user);
    QString iso = IntlSymbol();
    if (iso.isEmpty() && known)
        iso = user.currencySymbol(QLocale::CurrencyIsoCode);
    if (iso.isEmpty())
        return {};
    if (known && user.language() == QLocale::English && user.currencySymbol(QLocale::CurrencyIsoCode) == iso)
        return user.currencySymbol(QLocale::CurrencyDisplayName);
    const QList<QLocale> english = QLocale::matchingLocales(QLocale::English, QLocale::AnyScript, QLocale::AnyTerritory);
    for (const QLocale& l : english)
        if (l.currencySymbol(QLocale::CurrencyIsoCode) == iso)
            return l.currencySymbol(QLocale::CurrencyDisplayName);
    return iso;
}

QString clsLocalInfo::NativeCurrencyName() const
{
    QLocale user;
    if (!qtLocale(user))
        return {};
    return user.currencySymbol(QLocale::CurrencyDisplayName);
}

QObject* clsLocalInfo::Clone() const
{
    return new clsLocalInfo();
}
