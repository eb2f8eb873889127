/*
 * Runs one SQL statement on a Firebird attachment through the tracked database and transaction
 * objects. BeginStatement checks the connection, starts the transaction when needed and prepares
 * the statement once per text. Open and ExecSQL then build the input message from the string
 * parameters and open a cursor or execute. Each fetched row lands in a single buffer that TIBField
 * views read from, so a field shows only the current row. The connection's callbacks clear the
 * handles so that none outlives the attachment or transaction it belongs to.
 */
#include "store/ib_query.h"

#include <firebird/Interface.h>

#include "store/fb_status.h"
#include "store/ib_database.h"
#include "store/ib_transaction.h"
#include "store/param_message.h"

namespace {

constexpr unsigned kDialect = 3;

std::vector<TColumnLayout> LayoutOf(Firebird::ThrowStatusWrapper* st,
                                    Firebird::IMessageMetadata* metadata) {
    std::vector<TColumnLayout> columns(metadata->getCount(st));
    for (unsigned i = 0; i < columns.size(); ++i) {
        // getType reports a nullable column with the lowest bit set, e.g. 449 for a nullable
        // SQL_VARYING (448); clearing it lets the field code compare with the plain constants.
        columns[i].Type = metadata->getType(st, i) & ~1u;  // drop the nullable bit
        columns[i].Scale = metadata->getScale(st, i);
        columns[i].Length = metadata->getLength(st, i);
        columns[i].Offset = metadata->getOffset(st, i);
        columns[i].NullOffset = metadata->getNullOffset(st, i);
    }
    return columns;
}

}  // namespace

TIBQuery::TIBQuery(TIBDatabase& database, TIBTransaction& transaction)
    : database_(&database), transaction_(&transaction) {
    database.Track(*this);
}

TIBQuery::~TIBQuery() {
    DropHandles();
    if (database_) database_->Untrack(*this);
}

TIBDatabase& TIBQuery::Database() const {
    if (!database_) throw EDatabaseError("Database not connected");
    return *database_;
}

TIBTransaction& TIBQuery::Transaction() const {
    if (!transaction_) throw EDatabaseError("Transaction not assigned");
    return *transaction_;
}

void TIBQuery::Close() {
    // Set before the cursor check, so a query with no cursor also reads as at end.
    eof_ = true;
    if (!cursor_) return;
    try {
        FbCall([&](Firebird::ThrowStatusWrapper* st) { cursor_->close(st); });
        // On success the Firebird close call releases the interface itself, so the pointer is only
        // forgotten here, not released a second time.
        cursor_.Forget();
    } catch (const EDatabaseError&) {
        // A cursor whose transaction or connection has ended cannot be closed any more; the
        // release frees what is left of it.
        cursor_.reset();
    }
}

void TIBQuery::SetSQL(std::string_view text) {
    Close();
    params_.clear();
    // With the same text the prepared statement and its column layout are kept, but the parameters
    // are still cleared, so they must be set after SetSQL.
    if (text == sql_) return;
    sql_.assign(text);
    statement_.reset();
    columns_.clear();
}

void TIBQuery::SetParams(std::vector<std::string> values) {
    params_ = std::move(values);
}

Firebird::ITransaction* TIBQuery::BeginStatement() {
    Database().Attachment();  // a closed connection is reported as such, not as a transaction
    TIBTransaction& transaction = Transaction();
    if (!transaction.Active()) transaction.StartTransaction();
    Prepare(transaction.Handle());
    return transaction.Handle();
}

void TIBQuery::Prepare(Firebird::ITransaction* transaction) {
    // Prepared once per text; SetSQL and DropHandles reset statement_ to force a new preparation.
    if (statement_) return;
    TIBDatabase& database = Database();
    Firebird::IAttachment* attachment = database.Attachment();
    database.Run([&](Firebird::ThrowStatusWrapper* st) {
        // Kept only once fully described, so a failure here leaves nothing half prepared.
        FbPtr<Firebird::IStatement> statement(
            attachment->prepare(st, transaction, 0, sql_.c_str(), kDialect,
                                Firebird::IStatement::PREPARE_PREFETCH_METADATA));
        FbPtr<Firebird::IMessageMetadata> output(statement->getOutputMetadata(st));
        columns_ = LayoutOf(st, output.get());
        // The buffer is sized to the whole output message, so data and null indicators both sit at
        // the offsets that columns_ records.
        row_.assign(output->getMessageLength(st), 0);
        statement_ = std::move(statement);
    });
}

void TIBQuery::Open() {
    Close();
    Firebird::ITransaction* transaction = BeginStatement();
    // Built after BeginStatement, because it takes the prepared statement.
    TParamMessage input(statement_.get(), params_);
    Database().Run([&](Firebird::ThrowStatusWrapper* st) {
        // The output format is the statement's own, the one the layout came from, so fetched rows
        // fill row_ at the offsets in columns_.
        FbPtr<Firebird::IMessageMetadata> output(statement_->getOutputMetadata(st));
        cursor_.reset(statement_->openCursor(st, transaction, input.Metadata(), input.Buffer(),
                                             output.get(), 0));
    });
    // Fetched at once, so the query stands on the first row, or at end when the result is empty.
    Fetch();
}

void TIBQuery::Fetch() {
    const int result = Database().Run(
        [&](Firebird::ThrowStatusWrapper* st) { return cursor_->fetchNext(st, row_.data()); });
    // Any fetch result other than RESULT_OK, including the end of data, counts as end.
    eof_ = result != Firebird::IStatus::RESULT_OK;
}

void TIBQuery::Next() {
    if (eof_ || !cursor_) return;
    Fetch();
}

TIBField TIBQuery::Fields(unsigned index) const {
    if (!cursor_ || eof_) throw EDatabaseError("No current row");
    if (index >= columns_.size())
        throw EDatabaseError("Column index " + std::to_string(index) + " out of range");
    // The field points into columns_ and row_, so it holds valid data only until the next Fetch,
    // Close or SetSQL.
    return TIBField(columns_[index], row_.data());
}

void TIBQuery::ExecSQL() {
    Close();
    Firebird::ITransaction* transaction = BeginStatement();
    TParamMessage input(statement_.get(), params_);
    Database().Run([&](Firebird::ThrowStatusWrapper* st) {
        // No output format and no output buffer: anything the statement might return is not read.
        statement_->execute(st, transaction, input.Metadata(), input.Buffer(), nullptr, nullptr);
    });
}

std::string TIBQuery::Plan() {
    BeginStatement();
    return Database().Run([&](Firebird::ThrowStatusWrapper* st) {
        const char* plan = statement_->getPlan(st, false);
        // The engine starts the text with a line break.
        std::string text = plan ? plan : "";
        // For example "\nPLAN (J NATURAL)" becomes "PLAN (J NATURAL)"; a text of line breaks only
        // becomes empty.
        text.erase(0, text.find_first_not_of("\r\n"));
        return text;
    });
}

void TIBQuery::DropHandles() noexcept {
    Close();
    statement_.reset();
    columns_.clear();
}

void TIBQuery::ConnectionGone() noexcept {
    eof_ = true;
    // The connection is lost, so the handles are released without the server calls that Close
    // would make.
    cursor_.reset();
    statement_.reset();
    columns_.clear();
}

void TIBQuery::DatabaseGone() noexcept {
    DropHandles();
    database_ = nullptr;
}

void TIBQuery::TransactionEnds(const TIBTransaction& transaction) {
    // Only a query on the ending transaction closes its cursor; its prepared statement is kept for
    // reuse.
    if (&transaction == transaction_) Close();
}

void TIBQuery::TransactionGone(const TIBTransaction& transaction) noexcept {
    if (&transaction != transaction_) return;
    Close();
    transaction_ = nullptr;
}
