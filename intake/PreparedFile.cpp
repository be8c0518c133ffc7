/*
 * Defines the special members here, where PostcodeTable and fb::Attachment are complete, so the
 * unique_ptr members can be destroyed and moved.
 */
#include "intake/PreparedFile.h"

#include "intake/PostcodeTable.h"
#include "platform/db/Attachment.h"

namespace corvelane {

PreparedFile::PreparedFile() = default;
PreparedFile::~PreparedFile() = default;
PreparedFile::PreparedFile(PreparedFile&&) noexcept = default;
PreparedFile& PreparedFile::operator=(PreparedFile&&) noexcept = default;

} // namespace corvelane
