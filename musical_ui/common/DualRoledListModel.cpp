/*
 * Implements the flat list model over items_, a list of shared item pointers. AddItem and
 * removeRows change rows only between the matching begin and end notifications, so attached views
 * stay in step. data reads through the virtual getters, so derived items show their own texts,
 * while setData writes the stored fields.
 */
#include "DualRoledListModel.h"

#include <utility>

DualRoleItem::DualRoleItem(const QString& first, const QString& second, std::int32_t value)
    : first(first), second(second), value(value)
{
}

DualRoleItem::~DualRoleItem() = default;

QString DualRoleItem::First() const
{
    return first;
}

QString DualRoleItem::Second() const
{
    return second;
}

void DualRoledListModel::AddItem(std::shared_ptr<DualRoleItem> item)
{
    // The new row's index is the current size: with 3 items, row 3 is announced and appended.
    const int row = static_cast<int>(items_.size());
    beginInsertRows(QModelIndex(), row, row);
    items_.append(std::move(item));
    endInsertRows();
}

int DualRoledListModel::rowCount(const QModelIndex& parent) const
{
    // A flat list: any valid parent has no child rows.
    return parent.isValid() ? 0 : static_cast<int>(items_.size());
}

QVariant DualRoledListModel::data(const QModelIndex& index, int role) const
{
    // Rejects stale or foreign rows before at(), which must not be given an index out of range.
    if (!index.isValid() || index.row() < 0 || index.row() >= items_.size())
        return {};
    const DualRoleItem& item = *items_.at(index.row());
    switch (role) {
    case ValueRole:
        return item.value;
    case FirstRole:
    // The display role falls through to the same text as "first".
    case Qt::DisplayRole:
        return item.First();
    case SecondRole:
        return item.Second();
    default:
        return {};
    }
}

bool DualRoledListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= items_.size())
        return false;
    DualRoleItem& item = *items_.at(index.row());
    switch (role) {
    case FirstRole:
        item.first = value.toString();
        break;
    case SecondRole:
        item.second = value.toString();
        break;
    case ValueRole:
        item.value = value.toInt();
        break;
    default:
        return false;
    }
    // Only the changed role is named, so views refresh just that field.
    emit dataChanged(index, index, {role});
    return true;
}

QHash<int, QByteArray> DualRoledListModel::roleNames() const
{
    return {{ValueRole, "value"}, {FirstRole, "first"}, {SecondRole, "second"}};
}

QVariant DualRoledListModel::dataStr(int row, const QString& roleName) const
{
    const QByteArray name = roleName.toUtf8();
    const QHash<int, QByteArray> roles = roleNames();
    int role = Qt::DisplayRole;
    // An unmatched name leaves role at Qt::DisplayRole.
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        if (it.value() == name) {
            role = it.key();
            break;
        }
    }
    // index() gives an invalid index for a row out of range, so data returns an empty QVariant.
    return data(index(row, 0), role);
}

bool DualRoledListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    // Checks the range end without computing row + count: with 5 items, row 3 and count 2 passes
    // (rows 3–4), count 3 fails since 3 > 2.
    if (parent.isValid() || row < 0 || count <= 0 || row > items_.size() - count)
        return false;
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    items_.remove(row, count);
    endRemoveRows();
    return true;
}
