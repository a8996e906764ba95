#include "store/Store.h"

#include <utility>

#include "store/PostgresStore.h"
#include "store/SqliteStore.h"

namespace tarnwick {

Store::Store(Database db) : m_backend(std::make_unique<SqliteStore>(std::move(db))) {
}

Store::Store(std::unique_ptr<StoreBackend> backend) : m_backend(std::move(backend)) {
}

Store Store::Open(const std::string& location) {
    if (IsServerLocation(location)) {
        return Store(std::make_unique<PostgresStore>(PgConnection::Open(location)));
    }
    return Store(Database::Open(location));
}

Store::Store(Store&& other) noexcept = default;
Store& Store::operator=(Store&& other) noexcept = default;
Store::~Store() = default;

Database& Store::Connection() {
    auto* file = dynamic_cast<SqliteStore*>(m_backend.get());
    if (file == nullptr) {
        throw DatabaseError("the analyses are kept on a database server, not in a file");
    }
    return file->Connection();
}

std::vector<ItemRow> Store::ReadItems(std::string_view sid, std::optional<DateTime> lastSellFrom) {
    return m_backend->ReadItems(sid, lastSellFrom);
}

std::vector<BuyerRow> Store::ReadBuyers(std::string_view sid, std::string_view itemid,
                                        std::optional<DateTime> buytimeFrom) {
    return m_backend->ReadBuyers(sid, itemid, buytimeFrom);
}

std::vector<RateRow> Store::ReadRates(std::string_view sid, std::string_view itemid,
                                      std::optional<DateTime> rateDateFrom) {
    return m_backend->ReadRates(sid, itemid, rateDateFrom);
}

bool Store::HasRunHealthTable() {
    return m_backend->HasRunHealthTable();
}

void Store::AppendRunHealth(const RunHealthRow& row) {
    if (m_backend->HasRunHealthTable()) {
        m_backend->AppendRunHealth(row);
    }
}

std::vector<RunHealthRow> Store::ReadRunHealth() {
    if (!m_backend->HasRunHealthTable()) {
        return {};
    }
    return m_backend->ReadRunHealth(std::nullopt);
}

std::optional<RunHealthRow> Store::ReadRunHealth(std::string_view sid) {
    if (!m_backend->HasRunHealthTable()) {
        return std::nullopt;
    }
    std::vector<RunHealthRow> rows = m_backend->ReadRunHealth(sid);
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows.back();
}

bool Store::OutcomeTables() {
    if (!m_outcomeTables) {
        m_outcomeTables = m_backend->HasRunOutcomeTables();
    }
    return *m_outcomeTables;
}

void Store::BeginRunOutcome(const RunOutcomeRow& row) {
    if (OutcomeTables()) {
        m_backend->AppendRunOutcome(row);
    }
}

void Store::EndRunOutcome(const RunOutcomeRow& row) {
    if (OutcomeTables() && !m_backend->UpdateRunOutcome(row)) {
        m_backend->AppendRunOutcome(row);
    }
}

std::vector<RunOutcomeRow> Store::ReadRunOutcomes() {
    if (!OutcomeTables()) {
        return {};
    }
    return m_backend->ReadRunOutcomes(std::nullopt);
}

std::optional<RunOutcomeRow> Store::ReadRunOutcome(std::string_view sid) {
    if (!OutcomeTables()) {
        return std::nullopt;
    }
    std::vector<RunOutcomeRow> rows = m_backend->ReadRunOutcomes(sid);
    if (rows.empty()) {
        return std::nullopt;
    }
    return rows.back();
}

void Store::AppendItemRead(const ItemReadRow& row) {
    if (OutcomeTables()) {
        m_backend->AppendItemRead(row);
    }
}

std::vector<ItemReadRow> Store::ReadItemReads(std::string_view sid) {
    if (!OutcomeTables()) {
        return {};
    }
    return m_backend->ReadItemReads(sid);
}

bool IsServerLocation(std::string_view location) {
    // libpq accepts both spellings of the scheme.
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

std::string ShownLocation(const std::string& location) {
    if (!IsServerLocation(location)) {
        return location;
    }
    std::string shown = location;
    // postgresql://user:secret@host/db
    const std::size_t authority = shown.find("://") + 3;
    const std::size_t at = shown.find('@', authority);
    const std::size_t slash = shown.find('/', authority);
    if (at != std::string::npos && (slash == std::string::npos || at < slash)) {
        const std::size_t colon = shown.find(':', authority);
        if (colon != std::string::npos && colon < at) {
            shown.replace(colon + 1, at - colon - 1, "***");
        }
    }
    // ...?password=secret&...
    for (std::size_t key = shown.find("password="); key != std::string::npos;
         key = shown.find("password=", key + 1)) {
        if (key == 0 || (shown[key - 1] != '?' && shown[key - 1] != '&')) {
            continue;
        }
        const std::size_t value = key + 9;
        const std::size_t end = shown.find('&', value);
        shown.replace(value, (end == std::string::npos ? shown.size() : end) - value, "***");
    }
    return shown;
}

}  // namespace tarnwick
