#include "tables/TextConfig.h"

#include "tables/BilingualText.h"

namespace {

// "p001_game" to "p011_game" name the activities by number. "contest_alter" is the photo
// contest's title and invitation; "contest_email" its address, subject and body, with an empty
// last part for the screenshot the reader appends.
const BilingualText kRows[] = {
    {"p001_game", "蜜糖的房间", "Posy's Room"},
    {"p002_game", "女宾客换装", "Girl's Dressup"},
    {"p003_game", "搞怪鬼脸", "Face Painting"},
    {"p004_game", "找茬", "Spot-the-Difference"},
    {"p005_game", "装饰房间", "Room Decoration"},
    {"p006_game", "制作松饼", "Make Muffin"},
    {"p007_game", "制作爆米花", "Make Popcorn"},
    {"p008_game", "淘气的宠物", "Naughty Pets"},
    {"p009_game", "足疗", "Foot Bath"},
    {"p010_game", "枕头大战", "Pillow Fight"},
    {"p011_game", "趣味大头贴", "Photo Sticker"},
    {"contest_alter", "每周照片大赛|快把蜜糖最美的照片发给我们，参加每周最佳照片秀吧！",
     "Weekly Photo Contest|Send us your best photos of Posy and take part in our weekly "
     "best-photo show!"},
    {"contest_email",
     "contest@posyparty.example|每周照片大赛投稿|"
     "这是我拍的蜜糖最美的照片，我要参加本周的最佳照片秀！|",
     "contest@posyparty.example|My photo for the Weekly Photo Contest|Here is my best photo of "
     "Posy for this week's best-photo show!|"},
    {"connect_failed", "连接失败，请稍后再试！", "Connect network failed."},
    {"connect", "请连接网络后再试！", "Please Connect network."}};

} // namespace

void TextConfig::InitData() {
    loadBilingualTexts(kRows, &TextConfig::text);
}
