/*
 * Keeps a single running instance per user. claim takes a lock file in the runtime folder. The
 * holder becomes primary and listens on a socket beside the lock. A launch that finds the lock
 * held sends its arguments and working folder to that socket and reports handed_over. The message
 * is a QDataStream holding a QStringList followed by a QString; the listener reads it in a
 * transaction, answers one byte, disconnects and only then calls on_second.
 */
#include "framework/single_instance.h"

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <unistd.h>

namespace kavo::framework {

namespace {

// One budget covers the whole hand-over: connecting, writing and waiting for the answer all draw
// on the same deadline.
constexpr int kHandOverMs = 10000;

// One message: the arguments and the working folder; the listener answers one byte.
Result<> hand_over(const QString& socket_path, const QStringList& arguments) {
    QDeadlineTimer deadline(kHandOverMs);
    QLocalSocket socket;
    // The running instance may hold the lock but not listen yet: try until the deadline.
    while (true) {
        socket.connectToServer(socket_path);
        // Each attempt waits at most 500 ms, and the loop pauses 50 ms between attempts until the
        // deadline has passed.
        if (socket.waitForConnected(500)) break;
        if (deadline.hasExpired()) {
            return Failure{"The running instance does not answer: " +
                           socket.errorString().toStdString()};
        }
        QThread::msleep(50);
    }
    QByteArray message;
    QDataStream out(&message, QIODevice::WriteOnly);
    out << arguments << QDir::currentPath();
    socket.write(message);
    // remainingTime is in milliseconds. The listener's one-byte answer is only waited for; its
    // content is not checked.
    if (!socket.waitForBytesWritten(int(deadline.remainingTime())) ||
        !socket.waitForReadyRead(int(deadline.remainingTime()))) {
        return Failure{"The running instance did not take the launch: " +
                       socket.errorString().toStdString()};
    }
    return {};
}

}  // namespace

QString SingleInstance::runtime_folder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // Used when the platform gives no runtime location. The folder is per user through the uid,
    // for example "<temp>/kavo-1000".
    if (folder.isEmpty()) folder = QDir::tempPath() + "/kavo-" + QString::number(getuid());
    return folder;
}

SingleInstance::SingleInstance(std::unique_ptr<QLockFile> lock, QString socket_path,
                               SecondInstanceHandler on_second)
    : lock_(std::move(lock)),
      socket_path_(std::move(socket_path)),
      on_second_(std::move(on_second)) {
    // UserAccessOption limits the socket to the current user.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
}

Result<std::pair<SingleInstance::Role, std::unique_ptr<SingleInstance>>> SingleInstance::claim(
    const QString& identifier, const QStringList& arguments, SecondInstanceHandler on_second) {
    QString folder = runtime_folder();
    if (!QDir().mkpath(folder)) return Failure{"Cannot create " + folder.toStdString()};
    QString base = folder + "/" + identifier;
    auto lock = std::make_unique<QLockFile>(base + ".lock");
    // A lock left by a process that died is taken over after the stale check.
    lock->setStaleLockTime(0);
    // tryLock(0) returns at once. Only LockFailedError, meaning another process holds the lock,
    // leads to a hand-over; any other lock error is reported as a failure.
    if (!lock->tryLock(0)) {
        if (lock->error() != QLockFile::LockFailedError) {
            return Failure{"Cannot take the instance lock " + (base + ".lock").toStdString()};
        }
        if (auto done = hand_over(base + ".sock", arguments); !done) return Failure{done.error()};
        // handed_over carries no object. The caller is expected to end.
        return std::pair{Role::handed_over, std::unique_ptr<SingleInstance>()};
    }
    std::unique_ptr<SingleInstance> instance(
        new SingleInstance(std::move(lock), base + ".sock", std::move(on_second)));
    // If listening fails, the instance is destroyed here, and with it the lock, so a later launch
    // can claim it.
    if (auto done = instance->listen(); !done) return Failure{done.error()};
    return std::pair{Role::primary, std::move(instance)};
}

Result<> SingleInstance::listen() {
    // Holding the lock, any socket file left is stale.
    QLocalServer::removeServer(socket_path_);
    if (!server_.listen(socket_path_)) {
        return Failure{"Cannot listen on " + socket_path_.toStdString() + ": " +
                       server_.errorString().toStdString()};
    }
    return {};
}

void SingleInstance::accept() {
    // Drains every pending connection. Each socket deletes itself once it disconnects.
    while (QLocalSocket* socket = server_.nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            QDataStream in(socket);
            // If the whole message has not arrived yet, commitTransaction rewinds the stream, and
            // the next readyRead parses it again from the start.
            in.startTransaction();
            QStringList arguments;
            QString folder;
            in >> arguments >> folder;
            if (!in.commitTransaction()) return;  // the rest is still on its way
            // The answer goes out before on_second_ runs, so the launching process stops waiting
            // without depending on how long the handler takes.
            socket->write("1");
            socket->flush();
            socket->disconnectFromServer();
            if (on_second_) on_second_(arguments, folder);
        });
    }
}

}  // namespace kavo::framework
