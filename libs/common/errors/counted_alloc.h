#pragma once
// Counted allocators: the general one behind work buffers and the parser's own. Requests above
// 1 GiB are refused as if memory had run out.
#include <cstddef>
#include <cstdint>

namespace tabrix::common {

void* db_alloc(size_t bytes);
void db_free(void* block, size_t bytes);
void* db_realloc(void* block, size_t old_bytes, size_t new_bytes);
void* parser_alloc(size_t bytes);
void parser_free(void* block, size_t bytes);
void* parser_realloc(void* block, size_t old_bytes, size_t new_bytes);

int32_t db_alloc_blocks();
int32_t db_alloc_bytes();
int32_t parser_alloc_blocks();
int32_t parser_alloc_bytes();

}  // namespace tabrix::common
