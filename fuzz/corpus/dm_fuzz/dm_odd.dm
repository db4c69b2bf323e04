stray line before any record
E90001              2  0      0                        0
      1      1                                                                      
E
E22201              2  0      
      5   
      6      6      7  x          9
E22201              2  0      0                        0                             E55201              2  0      0         77     88      0
E77201              4  0      6          1      1      0
xabc                ‚ ÿþA€
E77201              4  1      2          2      2      0
9                     !

