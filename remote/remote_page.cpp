#include "remote/remote_page.h"

#include "remote/remote_page_blob.h"

namespace sb {

std::string_view remote_page() {
  AssetBlob blob = blob_remote_page();
  return {reinterpret_cast<const char*>(blob.data()), blob.size()};
}

}  // namespace sb
