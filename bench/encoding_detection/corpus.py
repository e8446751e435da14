# Builds real-language texts (1 KB and 100 KB) and their 8-bit copies.
import gettext, glob, os, sys, struct
out = sys.argv[1]
os.makedirs(out, exist_ok=True)
LANGS = {
 'en': ['windows-1252','iso-8859-1','iso-8859-15'], 'de': ['windows-1252','iso-8859-1','iso-8859-15'],
 'es': ['windows-1252','iso-8859-1','iso-8859-15'], 'fr': ['windows-1252','iso-8859-1','iso-8859-15'],
 'it': ['windows-1252','iso-8859-1','iso-8859-15'], 'nl': ['windows-1252','iso-8859-1','iso-8859-15'],
 'pt': ['windows-1252','iso-8859-1','iso-8859-15'],
 'cs': ['windows-1250','iso-8859-2'], 'sk': ['windows-1250','iso-8859-2'],
 'pl': ['windows-1250','iso-8859-2'], 'hu': ['windows-1250','iso-8859-2'],
 'ru': ['windows-1251','iso-8859-5','koi8-r','cp866'], 'bg': ['windows-1251','iso-8859-5','koi8-r','cp866'],
 'uk': ['windows-1251','koi8-u','cp866','iso-8859-5'],
 'el': ['windows-1253','iso-8859-7'],
}
def mo_strings(path, ids):
    with open(path,'rb') as f: d=f.read()
    magic=struct.unpack('<I',d[:4])[0]
    e='<' if magic==0x950412de else '>'
    n,oo,to=struct.unpack(e+'III',d[8:20])
    res=[]
    for i in range(n):
        l,o=struct.unpack(e+'II',d[(oo if ids else to)+8*i:(oo if ids else to)+8*i+8])
        s=d[o:o+l].decode('utf-8','ignore').split('\0')[0]
        if len(s)>20 and '%' not in s[:3]: res.append(s)
    return res
def long_text(lang):
    parts=[]; size=0
    src = 'de' if lang=='en' else lang
    for mo in sorted(glob.glob('/usr/share/locale/%s/LC_MESSAGES/*.mo'%src), key=lambda p: -os.path.getsize(p)):
        for s in mo_strings(mo, lang=='en'):
            s=' '.join(s.split())
            parts.append(s); size+=len(s.encode())
            if size>110000: break
        if size>110000: break
    t='\n'.join(parts)
    b=t.encode()[:102400]
    return b.decode('utf-8','ignore')
for lang,cps in LANGS.items():
    short=open(os.path.join(os.path.dirname(os.path.abspath(__file__)), '../../tests/data/detect/%s.txt')%lang,encoding='utf-8').read()
    for kind,text in (('1k',short),('100k',long_text(lang))):
        open('%s/%s.%s.utf-8.txt'%(out,lang,kind),'w',encoding='utf-8').write(text)
        for cp in cps:
            open('%s/%s.%s.%s.txt'%(out,lang,kind,cp),'wb').write(text.encode(cp,'ignore'))
