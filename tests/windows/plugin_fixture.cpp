// A plug-in for the loader's tests, built several times: FIXTURE_NAME is the
// Name it reports; with FIXTURE_NO_OBJECT its factory creates nothing. It
// records the class it was asked for and the game it was given.
#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <QVariant>

class FixturePlugin : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name)
public:
    QString Name() const { return QStringLiteral(FIXTURE_NAME); }
    Q_INVOKABLE void Initialize(QObject* game)
    {
        setProperty("initializedWith", QVariant::fromValue(game));
        // What the game held when Initialize ran: the order of start-up
        // promises the sheet, the board and the dice are handed over first.
        if (game) {
            QObject* sheet = nullptr;
            const int m = game->metaObject()->indexOfMethod("DataBase()");
            if (m >= 0) {
                const QMetaMethod method = game->metaObject()->method(m);
                QVariant result(method.returnMetaType(), nullptr);
                if (method.invoke(game, Qt::DirectConnection, QGenericReturnArgument(method.typeName(), result.data()))
                    && (result.metaType().flags() & QMetaType::PointerToQObject))
                    sheet = *static_cast<QObject* const*>(result.constData());
            }
            setProperty("sawDataBase", sheet != nullptr);
        }
        int calls = property("initializeCalls").toInt();
        setProperty("initializeCalls", calls + 1);
    }
};

extern "C" Q_DECL_EXPORT QObject* nelvo_create_plugin(const char* className)
{
#ifdef FIXTURE_NO_OBJECT
    (void)className;
    return nullptr;
#else
    auto* p = new FixturePlugin;
    p->setProperty("className", QString::fromUtf8(className));
    return p;
#endif
}

#include "plugin_fixture.moc"
