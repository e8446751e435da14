#include "detection/CommonWords.h"

// Each list is in its language's Windows code page, byte for byte as such a
// text reads; the comment above a list spells it out.
namespace {
constexpr TCommonWords Lists[] = {
    // the of and to in is that it was for with as he his on at by be this had not are but from or
    // have they you she
    {"en", 1252,
     "the of and to in is that it was for with as he his on at by be this had not are but from or "
     "have they you she"},
    // der die das und ist nicht ein eine zu den von mit sich des auf für im dem es ich sie er auch
    // als wie aber war
    {"de", 1252,
     "der die das und ist nicht ein eine zu den von mit sich des auf f\374r im dem es ich sie er "
     "auch als wie aber war"},
    // le la les de des et est un une du en que qui dans pour pas au sur il elle ne se ce avec son
    // sont mais je
    {"fr", 1252,
     "le la les de des et est un une du en que qui dans pour pas au sur il elle ne se ce avec son "
     "sont mais je"},
    // el la los las de que y en del se por con una un para es al lo como más pero sus su le ha este
    // esta fue no
    {"es", 1252,
     "el la los las de que y en del se por con una un para es al lo como m\341s pero sus su le ha "
     "este esta fue no"},
    // il di che e la per un una del della non con sono si le gli nel alla è ma come anche questo ha
    // lo al dei da
    {"it", 1252,
     "il di che e la per un una del della non con sono si le gli nel alla \350 ma come anche "
     "questo ha lo al dei da"},
    // o os as de do da dos das em no na um uma que não com para por se é ao mais mas ele ela foi
    // seu sua e
    {"pt", 1252,
     "o os as de do da dos das em no na um uma que n\343o com para por se \351 ao mais mas ele ela "
     "foi seu sua e"},
    // de het een en van is dat in op te zijn niet met die voor er aan hij ze ik maar ook als om was
    // bij
    {"nl", 1252,
     "de het een en van is dat in op te zijn niet met die voor er aan hij ze ik maar ook als om "
     "was bij"},
    // i w z na się nie to że do jest jak o a po co od ale tak za przez jego już tylko ich dla
    {"pl", 1250,
     "i w z na si\352 nie to \277e do jest jak o a po co od ale tak za przez jego ju\277 tylko ich "
     "dla"},
    // a se v na je že to s z do o by jsem jako ale jeho když jak už jsou byl není tak mi které i
    {"cs", 1250,
     "a se v na je \236e to s z do o by jsem jako ale jeho kdy\236 jak u\236 jsou byl nen\355 tak "
     "mi kter\351 i"},
    // a sa v na je že to s z do o by som ako ale jeho keď aj už sú bol nie tak mi ktoré sme
    {"sk", 1250,
     "a sa v na je \236e to s z do o by som ako ale jeho ke\357 aj u\236 s\372 bol nie tak mi "
     "ktor\351 sme"},
    // a az és hogy nem is egy meg de van csak el már mint ez azt volt mert még ha vagy kell sem ki
    // fel
    {"hu", 1250,
     "a az \351s hogy nem is egy meg de van csak el m\341r mint ez azt volt mert m\351g ha vagy "
     "kell sem ki fel"},
    // и в не на я что он с как а то она по его но к у из за так же от все бы это или для мы вы
    {"ru", 1251,
     "\350 \342 \355\345 \355\340 \377 \367\362\356 \356\355 \361 \352\340\352 \340 \362\356 "
     "\356\355\340 \357\356 \345\343\356 \355\356 \352 \363 \350\347 \347\340 \362\340\352 "
     "\346\345 \356\362 \342\361\345 \341\373 \375\362\356 \350\353\350 \344\353\377 \354\373 "
     "\342\373"},
    // і в не на я що він з як а то вона по його але до у із за так же від все б це та й або для ми
    // ви
    {"uk", 1251,
     "\263 \342 \355\345 \355\340 \377 \371\356 \342\263\355 \347 \377\352 \340 \362\356 "
     "\342\356\355\340 \357\356 \351\356\343\356 \340\353\345 \344\356 \363 \263\347 \347\340 "
     "\362\340\352 \346\345 \342\263\344 \342\361\345 \341 \366\345 \362\340 \351 \340\341\356 "
     "\344\353\377 \354\350 \342\350"},
    // и в не на се да че с за от е по като а той тя но към това са ще беше или си ние вие при
    {"bg", 1251,
     "\350 \342 \355\345 \355\340 \361\345 \344\340 \367\345 \361 \347\340 \356\362 \345 \357\356 "
     "\352\340\362\356 \340 \362\356\351 \362\377 \355\356 \352\372\354 \362\356\342\340 \361\340 "
     "\371\345 \341\345\370\345 \350\353\350 \361\350 \355\350\345 \342\350\345 \357\360\350"},
    // και το η ο να του της σε τα με που την από δεν για των στο είναι θα στην ένα μια οι τον αλλά
    {"el", 1253,
     "\352\341\351 \364\357 \347 \357 \355\341 \364\357\365 \364\347\362 \363\345 \364\341 "
     "\354\345 \360\357\365 \364\347\355 \341\360\374 \344\345\355 \343\351\341 \364\371\355 "
     "\363\364\357 \345\337\355\341\351 \350\341 \363\364\347\355 \335\355\341 \354\351\341 "
     "\357\351 \364\357\355 \341\353\353\334"},
    // og i at det er en til på de som med af for ikke der han den har var jeg et sig men om vi fra
    {"da", 1252,
     "og i at det er en til p\345 de som med af for ikke der han den har var jeg et sig men "
     "om vi fra"},
    // och i att det som en på är av för med till den inte har de jag om ett var men han sig så från
    {"sv", 1252,
     "och i att det som en p\345 \344r av f\366r med till den inte har de jag om ett var men "
     "han sig s\345 fr\345n"},
    // og i det er som en på til av for med at ikke den har de jeg om et var men han seg så fra ble
    {"nb", 1252,
     "og i det er som en p\345 til av for med at ikke den har de jeg om et var men han seg "
     "s\345 fra ble"},
    // de la el i que a en les per un una del es amb no els al com més però va seu ha ho aquest
    {"ca", 1252,
     "de la el i que a en les per un una del es amb no els al com m\351s per\362 va seu ha "
     "ho aquest"},
    // de a o e que en do da os as un unha non se por con para máis pero foi ao dos das é
    {"gl", 1252,
     "de a o e que en do da os as un unha non se por con para m\341is pero foi ao dos das "
     "\351"},
    // i u je na se da za su od ne s a što to kao iz ali bi sam li o koji će već bio sve ili
    {"hr", 1250,
     "i u je na se da za su od ne s a \232to to kao iz ali bi sam li o koji \346e ve\346 bio "
     "sve ili"},
    // in je v na se da za so z ne s pa bi to kot iz ali sem tudi že od ki bo še ga jo
    {"sl", 1250,
     "in je v na se da za so z ne s pa bi to kot iz ali sem tudi \236e od ki bo \232e ga jo"},
    // şi de la în a cu că pe nu se un o din care mai este sau să ce pentru dar ca le lui al
    {"ro", 1250,
     "\272i de la \356n a cu c\343 pe nu se un o din care mai este sau s\343 ce pentru dar "
     "ca le lui al"},
    // и у је на се да за су од не са а што то као из али би сам ли о који ће већ био све или
    {"sr", 1251,
     "\350 \363 \274\345 \355\340 \361\345 \344\340 \347\340 \361\363 \356\344 \355\345 "
     "\361\340 \340 \370\362\356 \362\356 \352\340\356 \350\347 \340\353\350 \341\350 "
     "\361\340\354 \353\350 \356 \352\356\274\350 \236\345 \342\345\236 \341\350\356 "
     "\361\342\345 \350\353\350"},
    // і ў не на я што ён з як а гэта яна па яго але да у за так ж ад усё б ці мы вы пры каб аб пра
    // для якія які калі таксама трэба
    {"be", 1251,
     "\263 \242 \355\345 \355\340 \377 \370\362\356 \270\355 \347 \377\352 \340 "
     "\343\375\362\340 \377\355\340 \357\340 \377\343\356 \340\353\345 \344\340 \363 "
     "\347\340 \362\340\352 \346 \340\344 \363\361\270 \341 \366\263 \354\373 \342\373 "
     "\357\360\373 \352\340\341 \340\341 \357\360\340 \344\353\377 \377\352\263\377 "
     "\377\352\263 \352\340\353\263 \362\340\352\361\340\354\340 \362\360\375\341\340"},
    // ir į kad yra su iš tai ne o bet jo kaip buvo jis ji už per tik dar apie nuo jau
    {"lt", 1257,
     "ir \341 kad yra su i\360 tai ne o bet jo kaip buvo jis ji u\376 per tik dar apie nuo "
     "jau"},
    // un ir ar par uz no ka kas bet vai tas viņš viņa arī tikai jau bija lai to es
    {"lv", 1257,
     "un ir ar par uz no ka kas bet vai tas vi\362\360 vi\362a ar\356 tikai jau bija lai to "
     "es"},
    // die en van is in het nie dat te op vir met hy sy was om aan as wat word ook sal ek ons
    {"af", 1252,
     "die en van is in het nie dat te op vir met hy sy was om aan as wat word ook sal ek ons"},
    // yang dan di ini itu dengan untuk tidak dari dalam akan pada ke ada juga saya kami ia mereka
    // atau oleh sudah
    {"id", 1252,
     "yang dan di ini itu dengan untuk tidak dari dalam akan pada ke ada juga saya kami ia "
     "mereka atau oleh sudah"},
    // og að í á er sem til það ekki við með var en hann um af hún ég þetta fyrir frá
    {"is", 1252,
     "og a\360 \355 \341 er sem til \376a\360 ekki vi\360 me\360 var en hann um af h\372n "
     "\351g \376etta fyrir fr\341"},
};
}  // namespace

static_assert(std::size(Lists) <= 64, "the detection keeps a bit for each list in 64 bits");

std::span<const TCommonWords> CommonWordLists() {
  return Lists;
}
