#include "windows/frmAdd.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "support/ScriptAccess.h"
#include "support/ScriptCaps.h"
#include "windows/modFormText.h"

frmAdd::frmAdd(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmAdd"));
    setWindowTitle(QStringLiteral("Add element"));
    setModal(true);

    auto label = [this](const char* name, const QString& text, int y) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(8, y, 68, 17);
        return l;
    };
    lblRegion = label("lblRegion", QStringLiteral("&Region:"), 10);
    lblName = label("lblName", QStringLiteral("&Name:"), 38);
    lblCode = label("lblCode", QStringLiteral("&Code:"), 66);

    txtRegion = new QLineEdit(this);
    txtRegion->setObjectName(QStringLiteral("txtRegion"));
    txtRegion->setGeometry(80, 8, 409, 21);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setGeometry(80, 36, 409, 21);
    txtCode = new QPlainTextEdit(this);
    txtCode->setObjectName(QStringLiteral("txtCode"));
    txtCode->setGeometry(80, 64, 409, 193);
    txtCode->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    txtCode->setLineWrapMode(QPlainTextEdit::NoWrap);
    txtCode->setTabChangesFocus(true);
    txtCode->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lblRegion->setBuddy(txtRegion);
    lblName->setBuddy(txtName);
    lblCode->setBuddy(txtCode);

    cmdOK = new QPushButton(QStringLiteral("&OK"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setGeometry(328, 272, 77, 25);
    cmdOK->setDefault(true);
    cmdCancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setGeometry(412, 272, 77, 25);
    connect(cmdOK, &QPushButton::clicked, this, [this] { finish(QStringLiteral("OK")); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { finish(QStringLiteral("CANCEL")); });

    setFixedSize(497, 305);
    modFormText::ApplyLanguage(this);
}

void frmAdd::finish(const QString& tag)
{
    tag_ = tag;
    hide();
}

void frmAdd::setTag(const QString& v)
{
    nelvo::checkScriptCap(v.size(), nelvo::caps::ControlText, "characters in a control's text", QStringLiteral("frmAdd.Tag"));
    tag_ = v;
}
