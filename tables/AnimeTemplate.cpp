/*
 * Supplies the party dialogues between the mascot and a guest as rows of a config table. The
 * source rows are constant data holding both language versions side by side. When the table asks
 * for its data, InitData picks one version by language name, dialogue flattens it with the shared
 * fields into an AnimeTemplate, and the result is entered in the table. The move operations let
 * such a row change hands without copying its strings.
 */
#include "tables/AnimeTemplate.h"

#include "tables/ConfigDataTemplate.h"

#include <utility>

namespace {

using AnimeTable = ConfigDataTemplate<AnimeTemplate>;

// Given to every row, whichever language is chosen.
const int kFontSize = 30;

// What depends on the language: both speakers' texts and the seconds that go with them. The
// mascot's pair comes first even in rows where the guest speaks first. The seconds are kept per
// language because they differ: the guest in "P003_1" has 4.5 in Chinese and 3.5 otherwise.
struct Lines {
    float mascotSeconds;
    const char* mascotText;
    float guestSeconds;
    const char* guestText;
};

// Rows are filled by position, so the field order here must match the table. Many neighbours share
// the type const char*, and swapping two of them would still compile. The voice numbers follow the
// speaking order: "P003_1" has mascotFirst false, with the guest on "P003:001" and the mascot on
// "P003:002", while "P005_2" has it true, with the mascot on 003 and the guest on 004.
struct DialogueRow {
    const char* key;
    bool mascotFirst;
    const char* mascotVoice;
    const char* mascotAnimation;
    const char* guestModel;
    const char* guestVoice;
    const char* guestAnimation;
    Lines chinese;
    Lines other;
};

// The lines contain real line breaks where the dialogue wraps them.
const DialogueRow kRows[] = {
    {"P003_1",
     false,
     "P003:002",
     "aniSmile",
     "fguest_b",
     "P003:001",
     "aniClick",
     {2.5, "哈哈好呀。", 4.5, "蜜糖，有点困了呢。早点睡觉休息吧！"},
     {2.5, "Ok.", 3.5, "Posy, I'm sleepy. Let's go to bed."}},
    {"P003_2",
     false,
     "P003:004",
     "aniLookdown",
     "mguest_a",
     "P003:003",
     "aniShake",
     {3.2, "是的呢，该是睡觉的时候啦！", 4.4, "啊呀，好像有点晚了呢。我们玩的太尽兴啦！"},
     {2.5, "Oh yes, it's bedtime.", 4.5, "Oh, it's late. Thank you. We really had a good time."}},
    {"P004_1",
     false,
     "P004:002",
     "aniNod",
     "wren",
     "P004:001",
     "aniNod",
     {3.5, "好呀，看看谁的眼力更好呢！", 3.5, "蜜糖，要和我一起玩找茬游戏吗？"},
     {3, "Great, let's see who's better at this!", 3,
      "Posy, how about playing spot-the-difference with me?"}},
    {"P004_2",
     false,
     "P004:004",
     "aniSmile",
     "mguest_b",
     "P004:003",
     "aniSmile",
     {6.5, "哈哈，当然知道啦！找出两幅图的不同之处就好啦！", 3.5, "蜜糖，你知道找茬游戏怎么玩吗？"},
     {5.5, "Sure. Just find out all the differences between these two similar pictures.", 3.5,
      "Posy, do you know how to play spot-the-difference?"}},
    {"P005_1",
     false,
     "P005:002",
     "aniHair",
     "fguest_a",
     "P005:001",
     "aniNod",
     {2.5, "哈哈好呀。", 5.5, "这个房间好像有点单调呢？我们来装扮一下吧！"},
     {1.5, " Ok.", 4.8, "This room looks kind of drab, let's liven it up with some decorations."}},
    {"P005_2",
     true,
     "P005:003",
     "aniHair",
     "fguest_b",
     "P005:004",
     "aniSmile",
     {2.5, "我们一起来拍个合照吧！", 2.6, "太好啦，我最爱拍照呢。"},
     {2, "Let's take a photo together.", 4, "Great, I love taking pictures."}},
    {"P006_1",
     false,
     "P006:002",
     "aniShake",
     "mguest_a",
     "P006:001",
     "aniSad",
     {5.5, "熬，可怜的马洛，让我做美味的松饼给你吃吧。", 6.2,
      "今天玩的太尽兴啦，都没发觉肚子在咕咕叫了呢。"},
     {4.8, "Oh, poor Marrow, let me make some tasty muffins for you.", 4.6,
      "I was so into the game, I didn't notice \n my stomach is growling."}},
    {"P006_2",
     true,
     "P006:003",
     "aniLookup",
     "fguest_c",
     "P006:004",
     "aniSmile",
     {6.3, "一起来做松饼吧！派对上怎么能少了好吃的点心呢？", 4.5,
      "恩！这主意真不错，让我来帮你吧！"},
     {4.8, "A great party is never complete without muffins.\n We should make some.", 3,
      "Good idea, let me help you."}},
    {"P007_1",
     false,
     "P007:002",
     "aniHair",
     "fguest_b",
     "P007:001",
     "aniShake",
     {2.5, "哈哈好呀。", 4.2, "有点了饿了呢，蜜糖，一起来做爆米花怎么样？"},
     {1.5, "Ok.", 3.5, "Posy, I'm kind of hungry, let's make some popcorn!"}},
    {"P007_2",
     true,
     "P007:003",
     "aniNod",
     "fguest_c",
     "P007:004",
     "aniSmile",
     {6.5, "想吃爆米花了呢，我们来做爆米花吧！做个奶油味的如何？", 4.5,
      "恩！这主意真不错，让我来帮你吧！"},
     {6.4,
      "I would really love some delicious popcorn. How about making \n some butter flavored "
      "popcorn?",
      3, "Good idea, let me help you."}},
    {"P008_1",
     false,
     "P008:002",
     "aniSmile",
     "mguest_b",
     "P008:001",
     "aniShock",
     {2.5, "让我们来帮助它们吧。", 3.4, "诶啊，宠物们飞到天上去啦！"},
     {1.8, "Let's help them.", 4.4, "Oops, the balloons are taking the pets into the sky."}},
    {"P008_2",
     true,
     "P008:003",
     "aniHair",
     "wren",
     "P008:004",
     "aniSmile",
     {3.2, "这些小宠物们怎么这么淘气呢！", 5.3, "是呀，都飞到天上去啦。真是些淘气鬼呢！"},
     {3, "Oh, these little ones are so naughty.", 4.8,
      "Yeah, that's true. Looks like they're flying into the sky."}},
    {"P009_1",
     false,
     "P009:002",
     "aniHair",
     "fguest_c",
     "P009:001",
     "aniTalk",
     {2.5, "哈哈好呀。", 4.2, "蜜糖，一起来做个足疗放松一下吧！"},
     {1.5, "Ok.", 3.5, "Posy, let's enjoy a foot bath and relax a little bit."}},
    {"P009_2",
     true,
     "P009:003",
     "aniHair",
     "wren",
     "P009:004",
     "aniClick",
     {5.3, "有点累了呢，来泡个脚吧！", 4.2, "听说用精油泡脚更能缓解身体的疲劳呢！"},
     {3.5, "It's great to enjoy a foot bath after a long day.", 3.5,
      "Yes, and the essential oil is good to fight fatigue."}},
    {"P010_1",
     true,
     "P010:001",
     "aniSmile",
     "mguest_b",
     "P010:002",
     "aniSmile",
     {5.5, "嘿呀！枕头大战开始啦！", 2.6, "哈哈！让我们来玩个痛快！"},
     {2.5, "Hey, the pillow fight is about to start.", 2.5,
      "Let's indulge ourselves in the game."}},
    {"P010_2",
     false,
     "P010:004",
     "aniSmile",
     "wren",
     "P010:003",
     "aniClick",
     {2.5, "哦哈！我一定会赢的！", 5.4, "哈哈，大家都拿好枕头了吗！游戏马上开始咯！"},
     {2.5, "Yes~ I'm sure I'm gonna win.", 4.5,
      "Does everyone get a pillow? Good, because the pillow \n fight is about to begin."}},
    {"P011_1",
     true,
     "P011:001",
     "aniNod",
     "mguest_a",
     "P011:002",
     "aniSmile",
     {2.5, "我们一起来拍个合照吧！", 4.2, "好呀，和蜜糖拍照可是我的荣幸呢！"},
     {2.5, "Let's take a photo together.", 3.5,
      "Sure, it would be an honor to take a photo with Posy."}},
    {"P011_2",
     false,
     "P011:004",
     "aniFunnyface003",
     "wren",
     "P011:003",
     "aniSmile",
     {2.5, "哈哈，这样才好玩呀！", 4.2, "诶呀蜜糖，你的表情可真搞怪！"},
     {3.5, "It's fun to take pictures like this.", 3.5,
      "Posy, what's that funny look on your face?"}},
};

// `lines` should be one of the two versions inside `source`, since nothing here checks that they
// belong together. The texts are copied into the row's own strings, so no pointer in a source row
// may be null: building a std::string from null is undefined.
AnimeTemplate dialogue(const DialogueRow& source, const Lines& lines) {
    AnimeTemplate row;
    row.key = source.key;
    row.mascotFirst = source.mascotFirst;
    row.mascotVoice = source.mascotVoice;
    row.mascotText = lines.mascotText;
    row.mascotAnimation = source.mascotAnimation;
    row.mascotSeconds = lines.mascotSeconds;
    row.guestModel = source.guestModel;
    row.guestVoice = source.guestVoice;
    row.guestText = lines.guestText;
    row.guestAnimation = source.guestAnimation;
    row.guestSeconds = lines.guestSeconds;
    row.fontSize = kFontSize;
    return row;
}

} // namespace

// The plain values are copied and stay in `other`, while its strings are taken and left empty. A
// new field has to be added here, in the assignment below and in dialogue, or in the takeStrings
// list if it is a string; a forgotten one would be lost on a move without an error.
AnimeTemplate::AnimeTemplate(AnimeTemplate&& other) noexcept
    : mascotFirst(other.mascotFirst), mascotSeconds(other.mascotSeconds),
      guestSeconds(other.guestSeconds), fontSize(other.fontSize) {
    takeStrings(other);
}

// Assigning a row to itself keeps its contents, because takeStrings lifts each string out before
// emptying the source and then puts it back.
AnimeTemplate& AnimeTemplate::operator=(AnimeTemplate&& other) noexcept {
    mascotFirst = other.mascotFirst;
    mascotSeconds = other.mascotSeconds;
    guestSeconds = other.guestSeconds;
    fontSize = other.fontSize;
    takeStrings(other);
    return *this;
}

// Walks a list of member pointers so that construction and assignment share one list of strings.
// The list's type is deduced from its entries, so they must all be of the same member type.
void AnimeTemplate::takeStrings(AnimeTemplate& other) noexcept {
    for (auto field :
         {&AnimeTemplate::key, &AnimeTemplate::mascotVoice, &AnimeTemplate::mascotText,
          &AnimeTemplate::mascotAnimation, &AnimeTemplate::guestModel, &AnimeTemplate::guestVoice,
          &AnimeTemplate::guestText, &AnimeTemplate::guestAnimation}) {
        // A plain move would leave the source string in an unspecified state; the exchange makes
        // it definitely empty.
        this->*field = std::exchange(other.*field, std::string());
    }
}

// Hands the table a loader that captures nothing and works only from the language name it is
// given. The language is decided once per run, so all rows come from the same version.
void AnimeTemplate::InitData() {
    AnimeTable::load([](const std::string& languageName) {
        bool chinese = isChineseLanguageName(languageName);
        for (const DialogueRow& source : kRows) {
            // Every language that isn't Chinese gets the English lines. For "P004_1" the mascot's
            // seconds are then 3 instead of 3.5, while voices, animations and guest model stay the
            // same.
            AnimeTable::enter(dialogue(source, chinese ? source.chinese : source.other));
        }
    });
}
