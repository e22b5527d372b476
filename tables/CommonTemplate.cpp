#include "tables/CommonTemplate.h"

#include "tables/BilingualText.h"

namespace {

// The award and parents pages are the maker's web pages; the apps search is the store's search
// for the maker's apps; the share id is the social network's id of the app (15 digits).
// The e-mail templates are "|"-separated fields. Feedback: address and subject; the reader
// appends the app's version. Share: empty recipient, subject, body with "%s" for the long store
// link, and an empty last field for the attachment the reader appends.
const BilingualText kRows[] = {
    {"Google:THIS_APP_ID", "20230407qxvzt", "20230407qxvzt"},
    {"Google:THIS_APP_STORE_URL", "market://details?id=com.example.posyparty.cn",
     "market://details?id=com.example.posyparty"},
    {"Google:THIS_APP_STORE_URL_LONG", "https://appstore.example.cn/apps/com.example.posyparty.cn",
     "https://play.example.com/store/apps/details?id=com.example.posyparty"},
    {"Google:GOOGLE_ADS_ID", "example-app-pub-5071583209478826/0263587104",
     "example-app-pub-5071583209478826/0263587104"},
    {"Google:GOOGLE_ADS_ID_INTERSTITIAL", "example-app-pub-5071583209478826/7465029813",
     "example-app-pub-5071583209478826/7465029813"},
    {"Google:EMAIL_FEEDBACK", "feedback@posyparty.example|关于蜜糖的派对的一些反馈!(安卓)",
     "feedback@posyparty.example|Feedback about Posy's Party!(Android) V"},
    {"Google:AWARD_PAGE_URL", "https://posyparty.example/cn/award",
     "https://posyparty.example/award"},
    {"Google:FOR_PARENTS_URL", "https://posyparty.example/cn/parents",
     "https://posyparty.example/parents"},
    {"Google:MORE_APPS_SEARCH_URL", "market://search?q=pub:Orvane", "market://search?q=pub:Orvane"},
    {"Google:SHARE_APP_ID", "730958146209357", "730958146209357"},
    {"Google:EMAIL_SHARE",
     "|蜜糖的派对!|找到一个很好玩的儿童游戏，赶快下载下来玩玩吧！\n\n这是下载地址： %s|",
     "|Posy's Party!|Look at the best app for you!\n\nIt's the most fun Kids game.\n\nHere is a "
     "link to Posy's Party in the App Store: %s|"}};

} // namespace

void CommonTemplate::InitData() {
    loadBilingualTexts(kRows, &CommonTemplate::value);
}
