#include "tools/sample-service/service_addresses.h"

namespace {

std::string FirstPageUrl(std::string_view domain) {
  return std::string("http://") + kServiceRankHost + "/baidu/" + std::string(domain) + "/";
}

}  // namespace

std::string RankPageUrl(std::string_view domain, int page) {
  return page <= 1 ? FirstPageUrl(domain) : PagerLinkUrl(domain, page);
}

std::string PagerLinkUrl(std::string_view domain, int n) {
  return FirstPageUrl(domain) + std::to_string(n) + "/position/";
}
