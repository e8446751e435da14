# Scores the guesses of detect_both against the true encoding of each copy.
import sys, codecs, collections
def dec(b, name):
    n=name.lower()
    alias={'mac-cyrillic':'mac_cyrillic','ibm866':'cp866','ibm855':'cp855','x-mac-cyrillic':'mac_cyrillic','mac-centraleurope':'mac_latin2','ascii':'ascii','iso-8859-8-i':'iso-8859-8'}
    n=alias.get(n,n)
    try: return b.decode(n)
    except Exception: return None
res=collections.defaultdict(lambda:[0,0,0]); bad={'icu':[],'uchardet':[]}
for line in open(sys.argv[1]):
    path,icu,conf,uc=line.rstrip('\n').split('\t')
    f=path.split('/')[-1]; lang,kind,enc,_=f.split('.',3) if f.count('.')>=3 else (None,)*4
    parts=f[:-4].split('.'); lang,kind=parts[0],parts[1]; enc='.'.join(parts[2:])
    if enc=='utf-8': continue
    b=open(path,'rb').read(); truth=b.decode(enc)
    r=res[kind]; r[0]+=1
    if dec(b,icu)==truth: r[1]+=1
    else: bad['icu'].append((f,icu,conf))
    if dec(b,uc)==truth: r[2]+=1
    else: bad['uchardet'].append((f,uc))
for k,(n,i,u) in res.items(): print(k, 'files',n,'icu',i,'uchardet',u)
for k,v in bad.items(): print(k, v)
