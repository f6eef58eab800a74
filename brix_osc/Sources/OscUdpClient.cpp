/*
 * Owns a QUdpSocket, turns its error reports into onError text and sends each encoded message as a
 * single datagram.
 */
#include "OscUdpClient.h"

#include "OscDatagram.h"

#include <QUdpSocket>

namespace brix::osc {

OscUdpClient::OscUdpClient() : socket_(std::make_unique<QUdpSocket>())
{
    connect(socket_.get(), &QUdpSocket::errorOccurred, this, &OscUdpClient::onSocketError);
}

OscUdpClient::~OscUdpClient() = default;

bool OscUdpClient::Open()
{
    // Port 0 lets the system pick a free port.
    return socket_->bind(QHostAddress::Any, 0);
}

bool OscUdpClient::Send(const QString& text, const QHostAddress& address, unsigned short port)
{
    const QByteArray datagram = BuildOscDatagram(text.trimmed());
    // Nothing is written when the encoder gives no bytes or the address is null.
    if (datagram.isEmpty() || address.isNull()) {
        return false;
    }
    // Succeeds only when the whole datagram was written.
    return socket_->writeDatagram(datagram, address, port) == datagram.size();
}

void OscUdpClient::onSocketError(QAbstractSocket::SocketError error)
{
    emit onError(QStringLiteral("OSC Socket Error Occured (%1): %2").arg(static_cast<int>(error)).arg(socket_->errorString()));
}

}  // namespace brix::osc
