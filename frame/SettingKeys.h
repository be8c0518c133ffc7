#pragma once

namespace corvelane {

// Parameter keys read by more than one subsystem, spelt once. The settings form's catalogue
// and every reader use these names.
namespace SettingKeys {

// "1" lets the acquisitions mark the Replica rows of an acquired file as transferred.
inline constexpr const char* AggiornaReplicaImportCorvelane = "AggiornaReplicaImportCorvelane";

} // namespace SettingKeys

} // namespace corvelane
