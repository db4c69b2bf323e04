(I
2101   7             ìπòHâè                                                         
7101   0           íçãL
H comment between the names
2101               second entry of 2101
M
      0      0                               10         
E22101              2  0      0                        0
  12345  67890                                                                      
E77101              4  0      2        100    200      0
0  45.00            AB
E59999              2  0      0          1      2      0
