#pragma once

#include "intake/ShipmentFields.h"
#include "intake/ShipmentValue.h"

#include <QString>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>

namespace corvelane {

struct DepositorSettings;
struct Post2020Figures;
class PostcodeTable;
class ShipmentFileReader;

// What decides how the writing stage reads a line: the depositor, the import checks, the
// console's options and the look-ups prepared by the analysis.
struct LineRules {
    const DepositorSettings* depositor = nullptr;
    bool importChecksDisabled = false;
    bool addressErrorsNonBlocking = false; // "Rendi non bloccanti errori Cap - Loc. - Prov. - Paese"
    QString cashCollectionType;            // TipoIncassoCash
    QString codCollectionType;             // TipoIncassoCod
    PostcodeTable* postcodes = nullptr;    // CAP_PROVINCE of the dispenser archive, when there
    Post2020Figures* post2020 = nullptr;   // the consolidation of a post-2020 file
};

// One line of the file as the writing stage stores it: every field read by its kind, then
// the acquisition's own rules on top (Shipment No, quantity and cartons, province from the
// postcode, full consignee code, address error texts, delivery terms, collection type, the
// consolidated figures of a post-2020 file). The values are what the columns receive: File
// Number with "´" for apostrophes, flags as 0 or 1, dates only when valid.
class AcquisitionLine {
public:
    using Memo = std::function<void(const QString&)>;

    explicit AcquisitionLine(LineRules rules);

    // Reads the reader's current record. Findings (texts cut, quantities replaced, delivery
    // terms refused) go to `memo`, each beginning with the row.
    void read(const ShipmentFileReader& reader, const Memo& memo);

    qint64 row() const { return m_row; }
    // The value the column of field `position` (1..134) receives.
    const FieldValue& value(int position) const { return m_values[size_t(position)]; }
    // The value of a text field, empty when it has none.
    QString text(int position) const;

    // Shipment No [03]; nothing when it is missing or does not read (with the import checks
    // disabled such a value counts as 0).
    std::optional<qint64> shipmentNo() const;
    // The quantity stored as QTY_CARTON_PER_MODEL.
    qint64 quantity() const { return m_quantity; }
    // How many identical cartons the line stands for (at least 1).
    qint64 cartons() const { return m_cartons; }
    // The consignee's province after the look-up by postcode, and whether it was looked up.
    QString province() const { return text(CustDelivProvince); }
    bool provinceFilled() const { return m_provinceFilled; }
    // The consignee client's company name: Delivery address name [12], or Customer Name [11]
    // when it is empty.
    QString companyName() const;
    bool companyFromCustomerName() const { return text(DeliveryAddressName).isEmpty(); }
    // TIPOINCASSO: nothing when the line has no collection type.
    std::optional<QString> collectionType() const { return m_collectionType; }
    // The address error text (lines joined by a carriage return); empty when none.
    const QString& addressErrors() const { return m_addressErrors; }

    static constexpr int CustomerName = 11;
    static constexpr int DeliveryAddressName = 12;
    static constexpr int Address = 13;
    static constexpr int PostCode = 14;
    static constexpr int City = 15;
    static constexpr int Country = 16;
    static constexpr int Phone1 = 17;
    static constexpr int TotalCod = 19;
    static constexpr int CustDelivProvince = 35;
    static constexpr int Cash = 36;
    static constexpr int CustNameCode = 87;
    static constexpr int CustDeliveryCodeFull = 88;
    static constexpr int Resa = 89;
    static constexpr int ErroriM = 91;
    static constexpr int QtyAlbaran = 102;
    static constexpr int CustAddress = 129;
    static constexpr int CustPostCode = 130;
    static constexpr int CustCity = 131;
    static constexpr int CustProvince = 132;
    static constexpr int CustCountry = 133;
    static constexpr int CustVat = 134;

private:
    void readQuantity(QStringView raw, const Memo& memo);
    void fillProvince();
    void checkAddress();
    void checkResa(const Memo& memo);
    void applyPost2020(QStringView shipmentText);
    void decideCollectionType(QStringView codText);

    LineRules m_rules;
    std::array<FieldValue, ShipmentFields::Count + 1> m_values; // by position; [0] unused
    qint64 m_row = 0;
    qint64 m_quantity = 1;
    qint64 m_cartons = 1;
    bool m_provinceFilled = false;
    std::optional<QString> m_collectionType;
    QString m_addressErrors;
    QStringList m_resaErrors;
};

} // namespace corvelane
