// A plug-in for the host-from-outside test: at Initialize it makes the
// program a network host on the port in NELVO_TEST_HOST_PORT, through the
// game's own members. Plug-ins are the player's native code; a game type or
// language pack cannot do this.
#include <QObject>
#include <QVariant>

#include <cstdlib>

class HostPlugin : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name)
public:
    QString Name() const { return QStringLiteral("Host"); }
    Q_INVOKABLE void Initialize(QObject* game)
    {
        const char* port = std::getenv("NELVO_TEST_HOST_PORT");
        QObject* net = nullptr;
        if (!game || !port || !QMetaObject::invokeMethod(game, "NetGame", Qt::DirectConnection, QGenericReturnArgument("clsNetGame*", &net)) || !net)
            return;
        net->setProperty("Name", QStringLiteral("Host"));
        QMetaObject::invokeMethod(net, "StartServer", Qt::DirectConnection, Q_ARG(int, std::atoi(port)));
        net->setProperty("NetStatus", 1);
    }
};

extern "C" Q_DECL_EXPORT QObject* nelvo_create_plugin(const char*)
{
    return new HostPlugin;
}

#include "plugin_host.moc"
