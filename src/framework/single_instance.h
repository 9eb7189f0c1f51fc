// One running instance per user. The first instance holds a lock file for its whole life and
// listens on a per-user local socket; a later launch finds the lock held, hands its arguments
// and working folder to the socket and ends. The lock closes the race in which two launches
// both find no listener (or a stale socket file) and both start.
#pragma once

#include <QLocalServer>
#include <QLockFile>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

#include "base/result.h"

namespace kavo::framework {

using SecondInstanceHandler =
    std::function<void(const QStringList& arguments, const QString& working_folder)>;

class SingleInstance : public QObject {
    Q_OBJECT

public:
    enum class Role { primary, handed_over };

    // The folder for the lock and socket of this user, for an application identifier.
    static QString runtime_folder();

    // Claims the instance. primary: the returned object listens and calls on_second (on the
    // thread that owns it) for each later launch. handed_over: this process should end.
    static Result<std::pair<Role, std::unique_ptr<SingleInstance>>> claim(
        const QString& identifier, const QStringList& arguments, SecondInstanceHandler on_second);

    const QString& socket_path() const { return socket_path_; }

private:
    SingleInstance(std::unique_ptr<QLockFile> lock, QString socket_path,
                   SecondInstanceHandler on_second);
    Result<> listen();
    void accept();

    std::unique_ptr<QLockFile> lock_;
    QString socket_path_;
    SecondInstanceHandler on_second_;
    QLocalServer server_;
};

}  // namespace kavo::framework
