/*
 * Holds the show's OSC network destinations as NetworkItem rows on top of DualRoledListModel,
 * which supplies the first/second text roles and the row storage. Five extra roles, one per item
 * field, are served and written here; every other role goes to the base class. removeRows and
 * RetireIds feed one set of retired ids, and NewNetworkId skips those ids as well as every id a
 * current row has.
 */
#include "NetworkListModel.h"

#include <utility>

namespace brix {

QString NetworkItem::First() const { return name; }

QString NetworkItem::Second() const { return ipAddress + ':' + QString::number(port) + ", " + mode.toUpper(); }

NetworkListModel::NetworkListModel(const CL::NetworkPathVectorT& networks, QObject* parent) : DualRoledListModel(parent)
{
    // Filled directly, without insert signals: no view can be attached to a model still being
    // constructed.
    for (const CL::NetworkPath& path : networks) {
        auto item = std::make_shared<NetworkItem>();
        item->name = QString::fromStdString(path.Name());
        item->ipAddress = QString::fromStdString(path.IpAddress());
        item->port = path.Port();
        item->networkId = QString::fromStdString(path.NetworkId());
        // Kept, so a TCP destination stays one when the window hands the list back.
        item->mode = path.IsTcp() ? QStringLiteral("tcp") : QStringLiteral("udp");
        items_.append(std::move(item));
    }
}

void NetworkListModel::AddNetwork(std::shared_ptr<NetworkItem> item) { AddItem(std::move(item)); }

std::shared_ptr<NetworkItem> NetworkListModel::NetworkAt(int row) const
{
    if (row < 0 || row >= items_.size()) {
        return nullptr;
    }
    // Null when the stored item is some other DualRoleItem type.
    return std::dynamic_pointer_cast<NetworkItem>(items_.at(row));
}

void NetworkListModel::RefreshRow(int row)
{
    if (row < 0 || row >= items_.size()) {
        return;
    }
    // The empty role list tells the views that every role of the row may have changed.
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed);
}

QString NetworkListModel::NewNetworkId() const
{
    const auto taken = [this](const QString& id) {
        if (retiredIds_.contains(id)) {
            return true;
        }
        for (int row = 0; row < items_.size(); ++row) {
            const auto item = NetworkAt(row);
            if (item && item->networkId == id) {
                return true;
            }
        }
        return false;
    };
    // Counts up from the row count to the first free id. Example: rows NETWORK0 and NETWORK1 with
    // NETWORK2 retired give a start of 2; NETWORK2 is taken, so NETWORK3 is returned. The loop
    // ends because the taken ids are finite.
    for (qsizetype n = items_.size();; ++n) {
        const QString candidate = QStringLiteral("NETWORK") + QString::number(n);
        if (!taken(candidate)) {
            return candidate;
        }
    }
}

void NetworkListModel::RetireIds(const QSet<QString>& ids)
{
    // Ids only accumulate; no member removes one.
    retiredIds_.unite(ids);
}

QVariant NetworkListModel::data(const QModelIndex& index, int role) const
{
    // The network roles are the consecutive values NameRole to PortRole, so one range test
    // separates them from the base class roles.
    if (role < NameRole || role > PortRole) {
        return DualRoledListModel::data(index, role);
    }
    const auto item = index.isValid() ? NetworkAt(index.row()) : nullptr;
    if (!item) {
        return {};
    }
    switch (role) {
    case NameRole:
        return item->name;
    case IpAddressRole:
        return item->ipAddress;
    case NetworkIdRole:
        return item->networkId;
    case ModeRole:
        return item->mode;
    default:
        // PortRole is the only role left in the range.
        return item->port;
    }
}

bool NetworkListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role < NameRole || role > PortRole) {
        return DualRoledListModel::setData(index, value, role);
    }
    const auto item = index.isValid() ? NetworkAt(index.row()) : nullptr;
    if (!item) {
        return false;
    }
    switch (role) {
    case NameRole:
        item->name = value.toString();
        break;
    case IpAddressRole:
        item->ipAddress = value.toString();
        break;
    case NetworkIdRole:
        item->networkId = value.toString();
        break;
    case ModeRole:
        item->mode = value.toString();
        break;
    default:
        // QVariant::toInt gives 0 for a value that is not a number.
        item->port = value.toInt();
        break;
    }
    emit dataChanged(index, index, {role});
    return true;
}

QHash<int, QByteArray> NetworkListModel::roleNames() const
{
    QHash<int, QByteArray> names = DualRoledListModel::roleNames();
    names.insert(NameRole, "name");
    names.insert(IpAddressRole, "ipAddress");
    names.insert(NetworkIdRole, "networkId");
    names.insert(ModeRole, "mode");
    names.insert(PortRole, "port");
    return names;
}

bool NetworkListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    QSet<QString> removed;
    // Ids are read before the base removal because the rows are gone after it. The bounds clip to
    // the list, and a negative start collects nothing.
    for (int r = row; r >= 0 && r < row + count && r < items_.size(); ++r) {
        if (const auto item = NetworkAt(r)) {
            removed.insert(item->networkId);
        }
    }
    if (!DualRoledListModel::removeRows(row, count, parent)) {
        return false;
    }
    // Retired only when the base removal succeeded, so a refused removal leaves the set unchanged.
    retiredIds_.unite(removed);
    return true;
}

}  // namespace brix
