! basic_exact: the interpreter's own numbers. A single is four bytes and a double eight, as the
! interpreter keeps them in memory (MKS$ and MKD$ give these bytes): the mantissa from its low
! byte up, its top bit replaced by the sign, then the exponent byte, biased by 128, 0 meaning
! the number is zero. There are no infinities, no denormals and no negative zero.
!
! The operators and functions give the interpreter's result to the last bit. The four
! operations work on the mantissas as integers with one guard byte beyond the last bit, and
! each rounds the guard byte its own way (see round_sum, round_difference, round_product and
! rounded_quotient). The functions (SQR, SIN, LOG, ...) and ^ with a fractional exponent are
! computed in IEEE double precision and cut to the single's bits. A result beyond the range
! says "Overflow" and goes on with the largest value; one below it becomes zero.
module basic_exact
  use, intrinsic :: iso_fortran_env, only: output_unit
  use basic_format, only: bf_decimal, bf_scan_decimal, bf_shown_number, bf_wide, bf_wide_cut, &
                          bf_bit_length, bf_exact_digits, bf_using, bf_using_exact
  implicit none
  private

  integer, parameter :: i4 = selected_int_kind(9), i8 = selected_int_kind(18)
  integer, parameter :: i16 = selected_int_kind(38), dp = kind(1.0d0)

  ! The bytes of a single, the first in the lowest eight bits.
  type, public :: basic_single
    integer(i4) :: bits = 0
  end type basic_single

  ! The bytes of a double, the first in the lowest eight bits.
  type, public :: basic_double
    integer(i8) :: bits = 0
  end type basic_double

  ! A number taken apart: sign 0 or 1, exponent 0 (zero) to 255, mantissa with its top bit
  ! (2**(n-1) for n mantissa bits) set.
  type :: parts
    integer :: sign = 0, exponent = 0
    integer(i16) :: mantissa = 0
  end type parts

  integer, parameter :: single_bits = 24, double_bits = 56

  ! Where the interpreter's messages go: "Overflow" and "Division by zero" (the program goes
  ! on) and the errors that stop it. The run-time points these at its screen; by default they
  ! are written to standard output.
  abstract interface
    subroutine message_sink(text)
      character(*), intent(in) :: text
    end subroutine message_sink
  end interface
  procedure(message_sink), pointer, public :: bx_warning => default_warning
  procedure(message_sink), pointer, public :: bx_error => default_error

  public :: operator(+), operator(-), operator(*), operator(/), operator(**)
  public :: operator(==), operator(/=), operator(<), operator(<=), operator(>), operator(>=)
  public :: assignment(=)
  ! The operators' own procedures are public too: gfortran 12 fails on an operator in a
  ! subscript inside BLOCK constructs when it cannot find the procedure by its name.
  public :: add_ss, add_dd, add_sd, add_ds, add_is, add_si, add_id, add_di, sub_ss, sub_dd, &
            sub_sd, sub_ds, sub_is, sub_si, sub_id, sub_di, neg_s, neg_d, mul_ss, mul_dd, &
            mul_sd, mul_ds, mul_is, mul_si, mul_id, mul_di, div_ss, div_dd, div_sd, div_ds, &
            div_is, div_si, div_id, div_di, pow_ss, pow_dd, pow_sd, pow_ds, pow_si, pow_di, &
            pow_is, pow_id, eq_ss, eq_dd, eq_sd, eq_ds, eq_si, eq_is, eq_di, eq_id, &
            ne_ss, ne_dd, ne_sd, ne_ds, ne_si, ne_is, ne_di, ne_id, lt_ss, lt_dd, &
            lt_sd, lt_ds, lt_si, lt_is, lt_di, lt_id, le_ss, le_dd, le_sd, le_ds, &
            le_si, le_is, le_di, le_id, gt_ss, gt_dd, gt_sd, gt_ds, gt_si, gt_is, &
            gt_di, gt_id, ge_ss, ge_dd, ge_sd, ge_ds, ge_si, ge_is, ge_di, ge_id, &
            single_from_int, double_from_int, double_from_single, single_from_double, &
            int_from_single, int_from_double
  public :: bx_single_of_bits, bx_double_of_bits, bx_csng, bx_cdbl, bx_cint, bx_to_real
  public :: bx_int, bx_fix, bx_sgn, bx_sqr, bx_log, bx_exp, bx_rnd, bx_idiv, bx_mod
  ! ABS, SIN, COS, TAN and ATN extend Fortran's own functions of these names.
  public :: abs, sin, cos, tan, atan
  public :: bx_read, bx_single_of_text, bx_double_of_text, bx_str, bx_using

  interface bx_str
    module procedure bx_str_s, bx_str_d
  end interface
  interface bx_using
    module procedure bx_using_s, bx_using_d
  end interface

  interface operator(+)
    module procedure add_ss, add_dd, add_sd, add_ds, add_is, add_si, add_id, add_di
  end interface
  interface operator(-)
    module procedure sub_ss, sub_dd, sub_sd, sub_ds, sub_is, sub_si, sub_id, sub_di
    module procedure neg_s, neg_d
  end interface
  interface operator(*)
    module procedure mul_ss, mul_dd, mul_sd, mul_ds, mul_is, mul_si, mul_id, mul_di
  end interface
  interface operator(/)
    module procedure div_ss, div_dd, div_sd, div_ds, div_is, div_si, div_id, div_di
  end interface
  interface operator(**)
    module procedure pow_ss, pow_dd, pow_sd, pow_ds, pow_si, pow_di, pow_is, pow_id
  end interface
  interface operator(==)
    module procedure eq_ss, eq_dd, eq_sd, eq_ds, eq_si, eq_is, eq_di, eq_id
  end interface
  interface operator(/=)
    module procedure ne_ss, ne_dd, ne_sd, ne_ds, ne_si, ne_is, ne_di, ne_id
  end interface
  interface operator(<)
    module procedure lt_ss, lt_dd, lt_sd, lt_ds, lt_si, lt_is, lt_di, lt_id
  end interface
  interface operator(<=)
    module procedure le_ss, le_dd, le_sd, le_ds, le_si, le_is, le_di, le_id
  end interface
  interface operator(>)
    module procedure gt_ss, gt_dd, gt_sd, gt_ds, gt_si, gt_is, gt_di, gt_id
  end interface
  interface operator(>=)
    module procedure ge_ss, ge_dd, ge_sd, ge_ds, ge_si, ge_is, ge_di, ge_id
  end interface
  interface assignment(=)
    module procedure single_from_int, double_from_int, double_from_single
    module procedure single_from_double, int_from_single, int_from_double
  end interface

  interface bx_csng
    module procedure csng_i, csng_s, csng_d
  end interface
  interface bx_cdbl
    module procedure cdbl_i, cdbl_s, cdbl_d
  end interface
  interface bx_cint
    module procedure cint_s, cint_d
  end interface
  interface bx_to_real
    module procedure real_of_s, real_of_d
  end interface
  interface bx_int
    module procedure int_s, int_d
  end interface
  interface bx_fix
    module procedure fix_s, fix_d
  end interface
  interface abs
    module procedure abs_s, abs_d
  end interface
  interface bx_sgn
    module procedure sgn_s, sgn_d
  end interface
  interface bx_sqr
    module procedure sqr_s, sqr_d
  end interface
  interface sin
    module procedure sin_s, sin_d
  end interface
  interface cos
    module procedure cos_s, cos_d
  end interface
  interface tan
    module procedure tan_s, tan_d
  end interface
  interface atan
    module procedure atn_s, atn_d
  end interface
  interface bx_log
    module procedure log_s, log_d
  end interface
  interface bx_exp
    module procedure exp_s, exp_d
  end interface
  interface bx_idiv
    module procedure idiv_ss, idiv_dd
  end interface
  interface bx_mod
    module procedure mod_ss, mod_dd
  end interface

contains

  ! ---- messages -------------------------------------------------------------------------------

  subroutine default_warning(text)
    character(*), intent(in) :: text
    write (output_unit, '(a)') text
  end subroutine default_warning

  subroutine default_error(text)
    character(*), intent(in) :: text
    write (output_unit, '(a)') text
    error stop 1
  end subroutine default_error

  ! ---- bytes and parts ----------------------------------------------------------------------

  elemental function bx_single_of_bits(bits) result(x)
    integer(i4), intent(in) :: bits
    type(basic_single) :: x
    x%bits = bits
    ! An exponent byte of 0 is zero whatever the other bytes hold.
    if (iand(ishft(bits, -24), 255_i4) == 0) x%bits = 0
  end function bx_single_of_bits

  elemental function bx_double_of_bits(bits) result(x)
    integer(i8), intent(in) :: bits
    type(basic_double) :: x
    x%bits = bits
    if (iand(ishft(bits, -56), 255_i8) == 0) x%bits = 0
  end function bx_double_of_bits

  elemental function parts_of_s(x) result(p)
    type(basic_single), intent(in) :: x
    type(parts) :: p
    p%exponent = int(iand(ishft(x%bits, -24), 255_i4))
    if (p%exponent == 0) return
    p%sign = int(iand(ishft(x%bits, -23), 1_i4))
    p%mantissa = int(ior(iand(x%bits, int(z'7FFFFF', i4)), int(z'800000', i4)), i16)
  end function parts_of_s

  elemental function parts_of_d(x) result(p)
    type(basic_double), intent(in) :: x
    type(parts) :: p
    integer(i8), parameter :: low55 = 2_i8**55 - 1
    p%exponent = int(iand(ishft(x%bits, -56), 255_i8))
    if (p%exponent == 0) return
    p%sign = int(iand(ishft(x%bits, -55), 1_i8))
    p%mantissa = int(iand(x%bits, low55), i16) + 2_i16**55
  end function parts_of_d

  ! The single of parts whose exponent is in range (0 for zero).
  elemental function single_of_parts(p) result(x)
    type(parts), intent(in) :: p
    type(basic_single) :: x
    if (p%mantissa == 0) then
      x%bits = 0
      return
    end if
    x%bits = ior(ior(int(iand(p%mantissa, int(z'7FFFFF', i16)), i4), ishft(int(p%sign, i4), 23)), &
                 ishft(int(p%exponent, i4), 24))
  end function single_of_parts

  elemental function double_of_parts(p) result(x)
    type(parts), intent(in) :: p
    type(basic_double) :: x
    if (p%mantissa == 0) then
      x%bits = 0
      return
    end if
    x%bits = ior(ior(int(iand(p%mantissa, 2_i16**55 - 1), i8), ishft(int(p%sign, i8), 55)), &
                 ishft(int(p%exponent, i8), 56))
  end function double_of_parts

  ! The largest magnitude, with a sign.
  elemental function largest(sign, bits) result(p)
    integer, intent(in) :: sign, bits
    type(parts) :: p
    p%sign = sign
    p%exponent = 255
    p%mantissa = 2_i16**bits - 1
  end function largest

  ! A rounded result: a mantissa that carried out of its bits is shifted back; an exponent
  ! above the range says "Overflow" and gives the largest value (or, with `overflowed`, only
  ! sets it). Below the range the exponent byte becomes 0, which makes the number zero; the
  ! interpreter leaves the other bytes as they were.
  function settled(sign, exponent, mantissa, bits, overflowed) result(p)
    integer, intent(in) :: sign, exponent, bits
    integer(i16), intent(in) :: mantissa
    logical, intent(inout), optional :: overflowed
    type(parts) :: p
    p%sign = sign
    p%exponent = exponent
    p%mantissa = mantissa
    if (p%mantissa >= 2_i16**bits) then
      p%mantissa = ishft(p%mantissa, -1)
      p%exponent = p%exponent + 1
    end if
    if (p%mantissa == 0) then
      p = parts()
    else if (p%exponent <= 0) then
      p%exponent = 0
    else if (p%exponent > 255) then
      if (present(overflowed)) then
        overflowed = .true.
      else
        call bx_warning('Overflow')
      end if
      p = largest(sign, bits)
    end if
  end function settled

  ! ---- the four operations on parts -----------------------------------------------------------

  ! a + b for mantissas of `bits` bits. The smaller operand is shifted right into the guard
  ! byte (what falls out of it is lost); one more than `bits` places down it does not count.
  function add_parts(a, b, bits) result(r)
    type(parts), intent(in) :: a, b
    integer, intent(in) :: bits
    type(parts) :: r
    type(parts) :: big, small
    integer(i16) :: wide, shifted, m, hi
    integer :: d, e, g
    logical :: lost
    if (b%exponent == 0) then
      r = a
      return
    end if
    if (a%exponent == 0) then
      r = b
      return
    end if
    if (a%exponent > b%exponent .or. (a%exponent == b%exponent .and. a%mantissa >= b%mantissa)) then
      big = a
      small = b
    else
      big = b
      small = a
    end if
    d = big%exponent - small%exponent
    if (d > bits) then
      r = big
      return
    end if
    wide = ishft(small%mantissa, 8)
    shifted = ishft(wide, -d)
    lost = ishft(shifted, d) /= wide
    e = big%exponent
    if (big%sign == small%sign) then
      m = ishft(big%mantissa, 8) + shifted
      if (m >= 2_i16**(bits + 8)) then
        lost = lost .or. iand(m, 1_i16) /= 0
        m = ishft(m, -1)
        e = e + 1
      end if
      g = int(iand(m, 255_i16))
      hi = ishft(m, -8)
      if (round_sum(g, hi, lost)) hi = hi + 1
    else
      m = ishft(big%mantissa, 8) - shifted
      if (m == 0) then
        r = parts()
        return
      end if
      call round_difference(m, hi, e, bits)
    end if
    r = settled(big%sign, e, hi, bits)
  end function add_parts

  ! A sum rounds to even on a tie of the guard byte, unless bits were lost below it.
  pure logical function round_sum(g, hi, lost)
    integer, intent(in) :: g
    integer(i16), intent(in) :: hi
    logical, intent(in) :: lost
    round_sum = g > 128 .or. (g == 128 .and. (iand(hi, 1_i16) /= 0 .or. lost))
  end function round_sum

  ! A difference (m, with the guard byte) normalized and rounded into hi, exponent e adjusted.
  ! With the top bit in place, the interpreter rounds a guard byte from 80 up to BF (hex) to
  ! even, except A0, and rounds up from C0; when the difference lost its top bit, such a guard
  ! byte drops the bit it would have shifted in on an even mantissa.
  subroutine round_difference(m, hi, e, bits)
    integer(i16), intent(inout) :: m
    integer(i16), intent(out) :: hi
    integer, intent(inout) :: e
    integer, intent(in) :: bits
    integer :: g
    logical :: even
    g = int(iand(m, 255_i16))
    hi = ishft(m, -8)
    even = iand(hi, 1_i16) == 0
    if (m >= 2_i16**(bits + 7)) then
      if (g >= 192 .or. g == 160 .or. (g >= 128 .and. .not. even)) hi = hi + 1
      return
    end if
    if (m >= 2_i16**(bits + 6) .and. g > 128 .and. g < 192 .and. g /= 160 .and. even) then
      hi = ishft(hi, 1)
      e = e - 1
      return
    end if
    do while (m < 2_i16**(bits + 7))
      m = ishft(m, 1)
      e = e - 1
    end do
    g = int(iand(m, 255_i16))
    hi = ishft(m, -8)
    if (g > 128 .or. (g == 128 .and. iand(hi, 1_i16) /= 0)) hi = hi + 1
  end subroutine round_difference

  ! a * b: the product of the mantissas, cut to the mantissa and the guard byte. A guard byte
  ! from 80 (hex) rounds up an odd mantissa, from A0 an even one.
  function mul_parts(a, b, bits, overflowed) result(r)
    type(parts), intent(in) :: a, b
    integer, intent(in) :: bits
    logical, intent(inout), optional :: overflowed
    type(parts) :: r
    integer(i16) :: product, kept, hi
    integer :: e, g
    if (a%exponent == 0 .or. b%exponent == 0) then
      r = parts()
      return
    end if
    product = a%mantissa*b%mantissa
    e = a%exponent + b%exponent - 128
    ! Exponents that add up below the range give zero at once (for doubles already at an
    ! exponent byte of 32, as the interpreter does); a product that only its normalization
    ! takes below keeps its bytes (see settled).
    if (e <= merge(32, 0, bits == double_bits)) then
      r = parts()
      return
    end if
    if (product < 2_i16**(2*bits - 1)) then
      product = ishft(product, 1)
      e = e - 1
    end if
    kept = ishft(product, -(bits - 8))
    g = int(iand(kept, 255_i16))
    hi = ishft(kept, -8)
    if (round_product(g, hi)) hi = hi + 1
    r = settled(ieor(a%sign, b%sign), e, hi, bits, overflowed)
  end function mul_parts

  pure logical function round_product(g, hi)
    integer, intent(in) :: g
    integer(i16), intent(in) :: hi
    round_product = g >= 160 .or. (g >= 128 .and. iand(hi, 1_i16) /= 0)
  end function round_product

  ! a / b: the interpreter's long division (see quotient_bits), the quotient cut after the
  ! guard byte and rounded like a sum. Division by zero says so and goes on with the largest
  ! value.
  function div_parts(a, b, bits) result(r)
    type(parts), intent(in) :: a, b
    integer, intent(in) :: bits
    type(parts) :: r
    integer(i16) :: q, hi
    integer :: e, shift
    if (b%exponent == 0) then
      call bx_warning('Division by zero')
      r = largest(a%sign, bits)
      return
    end if
    if (a%exponent == 0) then
      r = parts()
      return
    end if
    e = a%exponent - b%exponent + 129
    if (e <= 0) then
      r = parts()
      return
    end if
    ! The interpreter's quotient lies between the exact one (cut, less an exact tie) and that
    ! plus one for each bit of b after the first, since each such bit loses less than one as
    ! it falls out. Most often both ends round alike, and the long division is not needed.
    if (bits == single_bits) then
      q = (ishft(int(a%mantissa, i8), bits + 7) - 1)/int(b%mantissa, i8)
    else
      q = (ishft(a%mantissa, bits + 7) - 1)/b%mantissa
    end if
    if (rounding_may_change(q, popcnt(int(b%mantissa, i8)) - 1, bits)) then
      q = quotient_bits(int(a%mantissa, i8), int(b%mantissa, i8), bits + 8)
    end if
    call rounded_quotient(q, bits, hi, shift)
    r = settled(ieor(a%sign, b%sign), e + shift, hi, bits)
  end function div_parts

  ! The value of a quotient's first bit (see quotient_bits), a constant for either precision.
  pure integer(i16) function first_bit(bits)
    integer, intent(in) :: bits
    first_bit = merge(2_i16**(single_bits + 7), 2_i16**(double_bits + 7), bits == single_bits)
  end function first_bit

  ! Whether the quotients from q to q + spread (less than 64 apart) may round in two ways. The
  ! rounding (see rounded_quotient) goes up only where the guard byte becomes 80 or 81 (hex),
  ! and the scale changes where the first bit does.
  pure logical function rounding_may_change(q, spread, bits)
    integer(i16), intent(in) :: q
    integer, intent(in) :: spread, bits
    integer :: half, place
    if (q < first_bit(bits)) then
      rounding_may_change = q + spread >= first_bit(bits)
      ! One bit short: its guard byte is twice the last seven bits.
      half = 64
    else
      rounding_may_change = .false.
      half = 128
    end if
    place = int(iand(q, int(2*half - 1, i16)))
    rounding_may_change = rounding_may_change .or. (place <= half .and. place + spread >= half)
  end function rounding_may_change

  ! The mantissa of a quotient of bits + 8 bits (the first worth 1), and the change of the
  ! exponent: when the first bit is 0 the quotient is one bit short (its last bit 0) and the
  ! exponent one less. Cut after the guard byte and rounded like a sum, to even on a tie; a
  ! rounding that carries gives the top bit and the exponent one more.
  pure subroutine rounded_quotient(q, bits, hi, shift)
    integer(i16), intent(in) :: q
    integer, intent(in) :: bits
    integer(i16), intent(out) :: hi
    integer, intent(out) :: shift
    integer(i16) :: full
    integer :: g
    full = q
    shift = 0
    if (full < first_bit(bits)) then
      full = ishft(full, 1)
      shift = -1
    end if
    hi = ishft(full, -8)
    g = int(iand(full, 255_i16))
    if (g > 128 .or. (g == 128 .and. iand(hi, 1_i16) /= 0)) hi = hi + 1
    if (hi == ishft(first_bit(bits), -7)) then
      hi = ishft(hi, -1)
      shift = shift + 1
    end if
  end subroutine rounded_quotient

  ! The first n bits of the quotient of mantissas a and b, the first worth 1, as the
  ! interpreter finds them: the remainder stays in place (a and a guard byte) while the divisor
  ! (b and a guard byte) moves one place right for each bit, the bits that fall out of it lost,
  ! and the divisor is taken away only when the remainder is greater than it. So the quotient
  ! runs a little high after a divisor with ones in its low bits, and low on an exact tie.
  !
  ! While only zeros fall out (the guard byte, then b's trailing zeros) the divisor keeps its
  ! value, and those bits are one division: the greatest c with c*divisor < remainder. The
  ! guard byte's eight places are worked at half scale, which keeps a double within 64 bits.
  function quotient_bits(a, b, n) result(q)
    integer(i8), intent(in) :: a, b
    integer, intent(in) :: n
    integer(i16) :: q
    integer(i8) :: remainder, found, odd_part, chunk
    integer :: zeros, i
    found = below_quotient(ishft(a, 7), b)
    remainder = 2*(ishft(a, 7) - found*b)
    zeros = trailz(b)
    odd_part = ishft(b, -zeros)
    chunk = below_quotient(remainder, odd_part)
    remainder = remainder - chunk*odd_part
    found = ior(ishft(found, zeros + 1), chunk)
    do i = 9 + zeros, n - 1
      call division_step(remainder, ishft(b, 8 - i), found)
    end do
    q = int(found, i16)
    if (q < 0) q = q + 2_i16**64
  end function quotient_bits

  ! The greatest c with c*d < x (x, d > 0).
  elemental integer(i8) function below_quotient(x, d)
    integer(i8), intent(in) :: x, d
    below_quotient = (x - 1)/d
  end function below_quotient

  ! One bit of quotient_bits, without a branch: the divisor taken away when the remainder is
  ! greater, the bit shifted into `found`.
  pure subroutine division_step(remainder, divisor, found)
    integer(i8), intent(inout) :: remainder, found
    integer(i8), intent(in) :: divisor
    integer(i8) :: taken
    taken = shifta(divisor - remainder, 63)
    remainder = remainder - iand(divisor, taken)
    found = ior(ishft(found, 1), iand(taken, 1_i8))
  end subroutine division_step

  elemental function negated(p) result(r)
    type(parts), intent(in) :: p
    type(parts) :: r
    r = p
    if (r%exponent /= 0) r%sign = 1 - r%sign
  end function negated

  ! -1, 0 or 1 as a is below, equal to or above b (same mantissa width).
  elemental integer function compared(a, b)
    type(parts), intent(in) :: a, b
    integer :: sa, sb
    sa = merge(0, merge(-1, 1, a%sign == 1), a%exponent == 0)
    sb = merge(0, merge(-1, 1, b%sign == 1), b%exponent == 0)
    if (sa /= sb) then
      compared = merge(-1, 1, sa < sb)
      return
    end if
    compared = 0
    if (sa == 0) return
    if (a%exponent /= b%exponent) then
      compared = merge(-1, 1, a%exponent < b%exponent)
    else if (a%mantissa /= b%mantissa) then
      compared = merge(-1, 1, a%mantissa < b%mantissa)
    end if
    if (sa < 0) compared = -compared
  end function compared

  ! ---- conversions ----------------------------------------------------------------------------

  ! A single as a double: the same value, its mantissa extended with zero bits.
  elemental function widened(p) result(r)
    type(parts), intent(in) :: p
    type(parts) :: r
    r = p
    r%mantissa = ishft(p%mantissa, double_bits - single_bits)
  end function widened

  ! A double as a single: the guard byte after the single's bits rounds to even on a tie;
  ! the bits below it do not count.
  function narrowed(p, overflowed) result(r)
    type(parts), intent(in) :: p
    logical, intent(inout), optional :: overflowed
    type(parts) :: r
    integer(i16) :: hi
    integer :: g
    if (p%exponent == 0) then
      r = p
      return
    end if
    hi = ishft(p%mantissa, -(double_bits - single_bits))
    g = int(iand(ishft(p%mantissa, -(double_bits - single_bits - 8)), 255_i16))
    if (g > 128 .or. (g == 128 .and. iand(hi, 1_i16) /= 0)) hi = hi + 1
    r = settled(p%sign, p%exponent, hi, single_bits, overflowed)
  end function narrowed

  ! An integer exactly, as parts of `bits` mantissa bits.
  elemental function parts_of_int(i, bits) result(p)
    integer, intent(in) :: i, bits
    type(parts) :: p
    integer(i16) :: m
    integer :: n
    if (i == 0) return
    p%sign = merge(1, 0, i < 0)
    m = abs(int(i, i16))
    n = bf_bit_length(m)
    p%exponent = 128 + n
    p%mantissa = ishft(m, bits - n)
  end function parts_of_int


  ! The whole part of |p| (truncated) and whether anything was cut off; the exponent must be
  ! at most 128 + bits + 8.
  subroutine whole_part(p, bits, whole, cut)
    type(parts), intent(in) :: p
    integer, intent(in) :: bits
    integer(i16), intent(out) :: whole
    logical, intent(out) :: cut
    integer :: shift
    whole = 0
    cut = .false.
    if (p%exponent == 0) return
    shift = p%exponent - 128 - bits
    if (shift >= 0) then
      whole = ishft(p%mantissa, shift)
    else if (shift > -bits - 1) then
      whole = ishft(p%mantissa, shift)
      cut = ishft(whole, -shift) /= p%mantissa
    else
      cut = .true.
    end if
  end subroutine whole_part

  ! CINT: rounds halves away from zero; beyond -32768..32767 it is the error "Overflow".
  integer function cint_parts(p, bits) result(i)
    type(parts), intent(in) :: p
    integer, intent(in) :: bits
    integer(i16) :: twice
    logical :: cut
    i = 0
    if (p%exponent == 0) return
    if (p%exponent > 128 + 17) then
      call bx_error('Overflow')
      return
    end if
    ! Twice the value, truncated: its last bit is the half.
    call whole_part(parts(p%sign, p%exponent + 1, p%mantissa), bits, twice, cut)
    twice = ishft(twice + 1, -1)
    if (p%sign == 1) twice = -twice
    if (twice > 32767 .or. twice < -32768) then
      call bx_error('Overflow')
      return
    end if
    i = int(twice)
  end function cint_parts

  ! FIX: the whole part toward zero; INT: toward minus infinity.
  function fix_parts(p, bits) result(r)
    type(parts), intent(in) :: p
    integer, intent(in) :: bits
    type(parts) :: r
    integer :: drop
    r = p
    if (p%exponent == 0) return
    drop = 128 + bits - p%exponent
    if (drop <= 0) return
    if (drop >= bits) then
      r = parts()
      return
    end if
    r%mantissa = ishft(ishft(p%mantissa, -drop), drop)
  end function fix_parts

  function int_parts(p, bits) result(r)
    type(parts), intent(in) :: p
    integer, intent(in) :: bits
    type(parts) :: r
    r = fix_parts(p, bits)
    if (p%sign == 1 .and. compared(r, p) /= 0) r = add_parts(r, parts_of_int(-1, bits), bits)
  end function int_parts

  ! ---- IEEE doubles, for the functions ----------------------------------------------------------

  ! The value as an IEEE double: exact for a single; a double's last three bits are rounded off.
  function real_of_parts(p, bits) result(x)
    type(parts), intent(in) :: p
    integer, intent(in) :: bits
    real(dp) :: x
    if (p%exponent == 0) then
      x = 0.0_dp
      return
    end if
    x = scale(real(p%mantissa, dp), p%exponent - 128 - bits)
    if (p%sign == 1) x = -x
  end function real_of_parts

  ! An IEEE double as the functions give it back: cut (not rounded) to the single's bits, and
  ! below 2**23 to one bit less. Beyond the range it is "Overflow" and the largest positive
  ! value, whatever the sign.
  function parts_of_real(x) result(p)
    real(dp), intent(in) :: x
    type(parts) :: p
    real(dp) :: ax
    integer :: keep
    logical :: overflowed
    if (x == 0.0_dp .or. x /= x) return
    ax = abs(x)
    if (exponent(ax) + 128 <= 0) return
    overflowed = ax > huge(ax)
    if (.not. overflowed) then
      keep = merge(single_bits, single_bits - 1, ax >= 8388608.0_dp)
      p%mantissa = ishft(int(scale(fraction(ax), keep), i16), single_bits - keep)
      p = settled(merge(1, 0, x < 0.0_dp), exponent(ax) + 128, p%mantissa, single_bits, overflowed)
    end if
    if (overflowed) then
      call bx_warning('Overflow')
      p = largest(0, single_bits)
    end if
  end function parts_of_real

  ! ---- operators: mixed operands are taken to the wider type, an integer exactly ----
  function add_ss(a, b) result(r)
    type(basic_single), intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(add_parts(parts_of_s(a), parts_of_s(b), single_bits))
  end function add_ss
  function add_dd(a, b) result(r)
    type(basic_double), intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(add_parts(parts_of_d(a), parts_of_d(b), double_bits))
  end function add_dd
  function add_sd(a, b) result(r)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(add_parts(widened(parts_of_s(a)), parts_of_d(b), double_bits))
  end function add_sd
  function add_ds(a, b) result(r)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(add_parts(parts_of_d(a), widened(parts_of_s(b)), double_bits))
  end function add_ds
  function add_is(a, b) result(r)
    integer, intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(add_parts(parts_of_int(a, single_bits), parts_of_s(b), single_bits))
  end function add_is
  function add_si(a, b) result(r)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(add_parts(parts_of_s(a), parts_of_int(b, single_bits), single_bits))
  end function add_si
  function add_id(a, b) result(r)
    integer, intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(add_parts(parts_of_int(a, double_bits), parts_of_d(b), double_bits))
  end function add_id
  function add_di(a, b) result(r)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(add_parts(parts_of_d(a), parts_of_int(b, double_bits), double_bits))
  end function add_di
  function sub_ss(a, b) result(r)
    type(basic_single), intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(add_parts(parts_of_s(a), negated(parts_of_s(b)), single_bits))
  end function sub_ss
  function sub_dd(a, b) result(r)
    type(basic_double), intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(add_parts(parts_of_d(a), negated(parts_of_d(b)), double_bits))
  end function sub_dd
  function sub_sd(a, b) result(r)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(add_parts(widened(parts_of_s(a)), negated(parts_of_d(b)), double_bits))
  end function sub_sd
  function sub_ds(a, b) result(r)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(add_parts(parts_of_d(a), negated(widened(parts_of_s(b))), double_bits))
  end function sub_ds
  function sub_is(a, b) result(r)
    integer, intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(add_parts(parts_of_int(a, single_bits), negated(parts_of_s(b)), single_bits))
  end function sub_is
  function sub_si(a, b) result(r)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(add_parts(parts_of_s(a), negated(parts_of_int(b, single_bits)), single_bits))
  end function sub_si
  function sub_id(a, b) result(r)
    integer, intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(add_parts(parts_of_int(a, double_bits), negated(parts_of_d(b)), double_bits))
  end function sub_id
  function sub_di(a, b) result(r)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(add_parts(parts_of_d(a), negated(parts_of_int(b, double_bits)), double_bits))
  end function sub_di
  function mul_ss(a, b) result(r)
    type(basic_single), intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(mul_parts(parts_of_s(a), parts_of_s(b), single_bits))
  end function mul_ss
  function mul_dd(a, b) result(r)
    type(basic_double), intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(mul_parts(parts_of_d(a), parts_of_d(b), double_bits))
  end function mul_dd
  function mul_sd(a, b) result(r)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(mul_parts(widened(parts_of_s(a)), parts_of_d(b), double_bits))
  end function mul_sd
  function mul_ds(a, b) result(r)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(mul_parts(parts_of_d(a), widened(parts_of_s(b)), double_bits))
  end function mul_ds
  function mul_is(a, b) result(r)
    integer, intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(mul_parts(parts_of_int(a, single_bits), parts_of_s(b), single_bits))
  end function mul_is
  function mul_si(a, b) result(r)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(mul_parts(parts_of_s(a), parts_of_int(b, single_bits), single_bits))
  end function mul_si
  function mul_id(a, b) result(r)
    integer, intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(mul_parts(parts_of_int(a, double_bits), parts_of_d(b), double_bits))
  end function mul_id
  function mul_di(a, b) result(r)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(mul_parts(parts_of_d(a), parts_of_int(b, double_bits), double_bits))
  end function mul_di
  function div_ss(a, b) result(r)
    type(basic_single), intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(div_parts(parts_of_s(a), parts_of_s(b), single_bits))
  end function div_ss
  function div_dd(a, b) result(r)
    type(basic_double), intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(div_parts(parts_of_d(a), parts_of_d(b), double_bits))
  end function div_dd
  function div_sd(a, b) result(r)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(div_parts(widened(parts_of_s(a)), parts_of_d(b), double_bits))
  end function div_sd
  function div_ds(a, b) result(r)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(div_parts(parts_of_d(a), widened(parts_of_s(b)), double_bits))
  end function div_ds
  function div_is(a, b) result(r)
    integer, intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(div_parts(parts_of_int(a, single_bits), parts_of_s(b), single_bits))
  end function div_is
  function div_si(a, b) result(r)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: b
    type(basic_single) :: r
    r = single_of_parts(div_parts(parts_of_s(a), parts_of_int(b, single_bits), single_bits))
  end function div_si
  function div_id(a, b) result(r)
    integer, intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(div_parts(parts_of_int(a, double_bits), parts_of_d(b), double_bits))
  end function div_id
  function div_di(a, b) result(r)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: b
    type(basic_double) :: r
    r = double_of_parts(div_parts(parts_of_d(a), parts_of_int(b, double_bits), double_bits))
  end function div_di
  ! Negation flips the sign bit, of zero as well (its bytes then read 00008000).
  elemental function neg_s(a) result(r)
    type(basic_single), intent(in) :: a
    type(basic_single) :: r
    r%bits = ieor(a%bits, ishft(1_i4, 23))
  end function neg_s
  elemental function neg_d(a) result(r)
    type(basic_double), intent(in) :: a
    type(basic_double) :: r
    r%bits = ieor(a%bits, ishft(1_i8, 55))
  end function neg_d
  elemental logical function eq_ss(a, b)
    type(basic_single), intent(in) :: a
    type(basic_single), intent(in) :: b
    eq_ss = compared(parts_of_s(a), parts_of_s(b)) == 0
  end function eq_ss
  elemental logical function eq_dd(a, b)
    type(basic_double), intent(in) :: a
    type(basic_double), intent(in) :: b
    eq_dd = compared(parts_of_d(a), parts_of_d(b)) == 0
  end function eq_dd
  elemental logical function eq_sd(a, b)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    eq_sd = compared(widened(parts_of_s(a)), parts_of_d(b)) == 0
  end function eq_sd
  elemental logical function eq_ds(a, b)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    eq_ds = compared(parts_of_d(a), widened(parts_of_s(b))) == 0
  end function eq_ds
  elemental logical function eq_si(a, b)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: b
    eq_si = compared(parts_of_s(a), parts_of_int(b, single_bits)) == 0
  end function eq_si
  elemental logical function eq_is(a, b)
    integer, intent(in) :: a
    type(basic_single), intent(in) :: b
    eq_is = compared(parts_of_int(a, single_bits), parts_of_s(b)) == 0
  end function eq_is
  elemental logical function eq_di(a, b)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: b
    eq_di = compared(parts_of_d(a), parts_of_int(b, double_bits)) == 0
  end function eq_di
  elemental logical function eq_id(a, b)
    integer, intent(in) :: a
    type(basic_double), intent(in) :: b
    eq_id = compared(parts_of_int(a, double_bits), parts_of_d(b)) == 0
  end function eq_id
  elemental logical function ne_ss(a, b)
    type(basic_single), intent(in) :: a
    type(basic_single), intent(in) :: b
    ne_ss = compared(parts_of_s(a), parts_of_s(b)) /= 0
  end function ne_ss
  elemental logical function ne_dd(a, b)
    type(basic_double), intent(in) :: a
    type(basic_double), intent(in) :: b
    ne_dd = compared(parts_of_d(a), parts_of_d(b)) /= 0
  end function ne_dd
  elemental logical function ne_sd(a, b)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    ne_sd = compared(widened(parts_of_s(a)), parts_of_d(b)) /= 0
  end function ne_sd
  elemental logical function ne_ds(a, b)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    ne_ds = compared(parts_of_d(a), widened(parts_of_s(b))) /= 0
  end function ne_ds
  elemental logical function ne_si(a, b)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: b
    ne_si = compared(parts_of_s(a), parts_of_int(b, single_bits)) /= 0
  end function ne_si
  elemental logical function ne_is(a, b)
    integer, intent(in) :: a
    type(basic_single), intent(in) :: b
    ne_is = compared(parts_of_int(a, single_bits), parts_of_s(b)) /= 0
  end function ne_is
  elemental logical function ne_di(a, b)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: b
    ne_di = compared(parts_of_d(a), parts_of_int(b, double_bits)) /= 0
  end function ne_di
  elemental logical function ne_id(a, b)
    integer, intent(in) :: a
    type(basic_double), intent(in) :: b
    ne_id = compared(parts_of_int(a, double_bits), parts_of_d(b)) /= 0
  end function ne_id
  elemental logical function lt_ss(a, b)
    type(basic_single), intent(in) :: a
    type(basic_single), intent(in) :: b
    lt_ss = compared(parts_of_s(a), parts_of_s(b)) < 0
  end function lt_ss
  elemental logical function lt_dd(a, b)
    type(basic_double), intent(in) :: a
    type(basic_double), intent(in) :: b
    lt_dd = compared(parts_of_d(a), parts_of_d(b)) < 0
  end function lt_dd
  elemental logical function lt_sd(a, b)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    lt_sd = compared(widened(parts_of_s(a)), parts_of_d(b)) < 0
  end function lt_sd
  elemental logical function lt_ds(a, b)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    lt_ds = compared(parts_of_d(a), widened(parts_of_s(b))) < 0
  end function lt_ds
  elemental logical function lt_si(a, b)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: b
    lt_si = compared(parts_of_s(a), parts_of_int(b, single_bits)) < 0
  end function lt_si
  elemental logical function lt_is(a, b)
    integer, intent(in) :: a
    type(basic_single), intent(in) :: b
    lt_is = compared(parts_of_int(a, single_bits), parts_of_s(b)) < 0
  end function lt_is
  elemental logical function lt_di(a, b)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: b
    lt_di = compared(parts_of_d(a), parts_of_int(b, double_bits)) < 0
  end function lt_di
  elemental logical function lt_id(a, b)
    integer, intent(in) :: a
    type(basic_double), intent(in) :: b
    lt_id = compared(parts_of_int(a, double_bits), parts_of_d(b)) < 0
  end function lt_id
  elemental logical function le_ss(a, b)
    type(basic_single), intent(in) :: a
    type(basic_single), intent(in) :: b
    le_ss = compared(parts_of_s(a), parts_of_s(b)) <= 0
  end function le_ss
  elemental logical function le_dd(a, b)
    type(basic_double), intent(in) :: a
    type(basic_double), intent(in) :: b
    le_dd = compared(parts_of_d(a), parts_of_d(b)) <= 0
  end function le_dd
  elemental logical function le_sd(a, b)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    le_sd = compared(widened(parts_of_s(a)), parts_of_d(b)) <= 0
  end function le_sd
  elemental logical function le_ds(a, b)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    le_ds = compared(parts_of_d(a), widened(parts_of_s(b))) <= 0
  end function le_ds
  elemental logical function le_si(a, b)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: b
    le_si = compared(parts_of_s(a), parts_of_int(b, single_bits)) <= 0
  end function le_si
  elemental logical function le_is(a, b)
    integer, intent(in) :: a
    type(basic_single), intent(in) :: b
    le_is = compared(parts_of_int(a, single_bits), parts_of_s(b)) <= 0
  end function le_is
  elemental logical function le_di(a, b)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: b
    le_di = compared(parts_of_d(a), parts_of_int(b, double_bits)) <= 0
  end function le_di
  elemental logical function le_id(a, b)
    integer, intent(in) :: a
    type(basic_double), intent(in) :: b
    le_id = compared(parts_of_int(a, double_bits), parts_of_d(b)) <= 0
  end function le_id
  elemental logical function gt_ss(a, b)
    type(basic_single), intent(in) :: a
    type(basic_single), intent(in) :: b
    gt_ss = compared(parts_of_s(a), parts_of_s(b)) > 0
  end function gt_ss
  elemental logical function gt_dd(a, b)
    type(basic_double), intent(in) :: a
    type(basic_double), intent(in) :: b
    gt_dd = compared(parts_of_d(a), parts_of_d(b)) > 0
  end function gt_dd
  elemental logical function gt_sd(a, b)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    gt_sd = compared(widened(parts_of_s(a)), parts_of_d(b)) > 0
  end function gt_sd
  elemental logical function gt_ds(a, b)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    gt_ds = compared(parts_of_d(a), widened(parts_of_s(b))) > 0
  end function gt_ds
  elemental logical function gt_si(a, b)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: b
    gt_si = compared(parts_of_s(a), parts_of_int(b, single_bits)) > 0
  end function gt_si
  elemental logical function gt_is(a, b)
    integer, intent(in) :: a
    type(basic_single), intent(in) :: b
    gt_is = compared(parts_of_int(a, single_bits), parts_of_s(b)) > 0
  end function gt_is
  elemental logical function gt_di(a, b)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: b
    gt_di = compared(parts_of_d(a), parts_of_int(b, double_bits)) > 0
  end function gt_di
  elemental logical function gt_id(a, b)
    integer, intent(in) :: a
    type(basic_double), intent(in) :: b
    gt_id = compared(parts_of_int(a, double_bits), parts_of_d(b)) > 0
  end function gt_id
  elemental logical function ge_ss(a, b)
    type(basic_single), intent(in) :: a
    type(basic_single), intent(in) :: b
    ge_ss = compared(parts_of_s(a), parts_of_s(b)) >= 0
  end function ge_ss
  elemental logical function ge_dd(a, b)
    type(basic_double), intent(in) :: a
    type(basic_double), intent(in) :: b
    ge_dd = compared(parts_of_d(a), parts_of_d(b)) >= 0
  end function ge_dd
  elemental logical function ge_sd(a, b)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    ge_sd = compared(widened(parts_of_s(a)), parts_of_d(b)) >= 0
  end function ge_sd
  elemental logical function ge_ds(a, b)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    ge_ds = compared(parts_of_d(a), widened(parts_of_s(b))) >= 0
  end function ge_ds
  elemental logical function ge_si(a, b)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: b
    ge_si = compared(parts_of_s(a), parts_of_int(b, single_bits)) >= 0
  end function ge_si
  elemental logical function ge_is(a, b)
    integer, intent(in) :: a
    type(basic_single), intent(in) :: b
    ge_is = compared(parts_of_int(a, single_bits), parts_of_s(b)) >= 0
  end function ge_is
  elemental logical function ge_di(a, b)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: b
    ge_di = compared(parts_of_d(a), parts_of_int(b, double_bits)) >= 0
  end function ge_di
  elemental logical function ge_id(a, b)
    integer, intent(in) :: a
    type(basic_double), intent(in) :: b
    ge_id = compared(parts_of_int(a, double_bits), parts_of_d(b)) >= 0
  end function ge_id

  ! ---- powers: always a single ------------------------------------------------------------------

  ! x ^ n for a whole n: squares and multiplies from the top bit of |n| down; a negative n
  ! divides 1 by the power. The first product that overflows ends it: "Overflow", and the
  ! largest value with that product's sign (positive for a negative n).
  function power_int(x, n) result(r)
    type(parts), intent(in) :: x
    integer, intent(in) :: n
    type(parts) :: r
    integer :: bit, m
    logical :: overflowed
    r = parts_of_int(1, single_bits)
    m = abs(n)
    overflowed = .false.
    do bit = bit_size(m) - 1, 0, -1
      if (ishft(m, -bit) == 0) cycle
      r = mul_parts(r, r, single_bits, overflowed)
      if (.not. overflowed .and. btest(m, bit)) r = mul_parts(r, x, single_bits, overflowed)
      if (overflowed) exit
    end do
    if (overflowed) then
      call bx_warning('Overflow')
      if (n < 0) r = largest(0, single_bits)
    else if (n < 0) then
      r = div_parts(parts_of_int(1, single_bits), r, single_bits)
    end if
  end function power_int

  ! x ^ y for a fractional y, in IEEE double precision; a negative x is an error.
  function power_real(x, y) result(r)
    type(parts), intent(in) :: x, y
    type(parts) :: r
    real(dp) :: base, exponent_value
    base = real_of_parts(x, single_bits)
    exponent_value = real_of_parts(y, single_bits)
    if (base == 0.0_dp .and. exponent_value < 0.0_dp) then
      call bx_warning('Division by zero')
      r = largest(0, single_bits)
    else if (base < 0.0_dp .and. exponent_value /= aint(exponent_value)) then
      call bx_error('Illegal function call')
    else
      r = parts_of_real(base**exponent_value)
    end if
  end function power_real

  function power(x, y) result(r)
    type(parts), intent(in) :: x, y
    type(basic_single) :: r
    r = single_of_parts(power_real(x, y))
  end function power

  function pow_ss(a, b) result(r)
    type(basic_single), intent(in) :: a, b
    type(basic_single) :: r
    r = power(parts_of_s(a), parts_of_s(b))
  end function pow_ss

  function pow_dd(a, b) result(r)
    type(basic_double), intent(in) :: a, b
    type(basic_single) :: r
    r = power(narrowed(parts_of_d(a)), narrowed(parts_of_d(b)))
  end function pow_dd

  function pow_sd(a, b) result(r)
    type(basic_single), intent(in) :: a
    type(basic_double), intent(in) :: b
    type(basic_single) :: r
    r = power(parts_of_s(a), narrowed(parts_of_d(b)))
  end function pow_sd

  function pow_ds(a, b) result(r)
    type(basic_double), intent(in) :: a
    type(basic_single), intent(in) :: b
    type(basic_single) :: r
    r = power(narrowed(parts_of_d(a)), parts_of_s(b))
  end function pow_ds

  function pow_si(a, n) result(r)
    type(basic_single), intent(in) :: a
    integer, intent(in) :: n
    type(basic_single) :: r
    r = single_of_parts(power_int(parts_of_s(a), n))
  end function pow_si

  ! A double base beyond the single's range is "Overflow" and gives the largest single of
  ! its sign, whatever the exponent.
  function pow_di(a, n) result(r)
    type(basic_double), intent(in) :: a
    integer, intent(in) :: n
    type(basic_single) :: r
    type(parts) :: base
    logical :: overflowed
    overflowed = .false.
    base = narrowed(parts_of_d(a), overflowed)
    if (overflowed) then
      call bx_warning('Overflow')
      r = single_of_parts(base)
      return
    end if
    r = single_of_parts(power_int(base, n))
  end function pow_di

  function pow_is(i, b) result(r)
    integer, intent(in) :: i
    type(basic_single), intent(in) :: b
    type(basic_single) :: r
    r = power(parts_of_int(i, single_bits), parts_of_s(b))
  end function pow_is

  function pow_id(i, b) result(r)
    integer, intent(in) :: i
    type(basic_double), intent(in) :: b
    type(basic_single) :: r
    r = power(parts_of_int(i, single_bits), narrowed(parts_of_d(b)))
  end function pow_id

  ! ---- assignments and conversions -------------------------------------------------------------

  subroutine single_from_int(x, i)
    type(basic_single), intent(out) :: x
    integer, intent(in) :: i
    x = single_of_parts(parts_of_int(i, single_bits))
  end subroutine single_from_int

  subroutine double_from_int(x, i)
    type(basic_double), intent(out) :: x
    integer, intent(in) :: i
    x = double_of_parts(parts_of_int(i, double_bits))
  end subroutine double_from_int

  subroutine double_from_single(x, s)
    type(basic_double), intent(out) :: x
    type(basic_single), intent(in) :: s
    x = double_of_parts(widened(parts_of_s(s)))
  end subroutine double_from_single

  subroutine single_from_double(x, d)
    type(basic_single), intent(out) :: x
    type(basic_double), intent(in) :: d
    x = single_of_parts(narrowed(parts_of_d(d)))
  end subroutine single_from_double

  subroutine int_from_single(i, x)
    integer, intent(out) :: i
    type(basic_single), intent(in) :: x
    i = cint_parts(parts_of_s(x), single_bits)
  end subroutine int_from_single

  subroutine int_from_double(i, x)
    integer, intent(out) :: i
    type(basic_double), intent(in) :: x
    i = cint_parts(parts_of_d(x), double_bits)
  end subroutine int_from_double

  function csng_i(i) result(r)
    integer, intent(in) :: i
    type(basic_single) :: r
    r = single_of_parts(parts_of_int(i, single_bits))
  end function csng_i

  function csng_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = x
  end function csng_s

  function csng_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_single) :: r
    r = single_of_parts(narrowed(parts_of_d(x)))
  end function csng_d

  function cdbl_i(i) result(r)
    integer, intent(in) :: i
    type(basic_double) :: r
    r = double_of_parts(parts_of_int(i, double_bits))
  end function cdbl_i

  function cdbl_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_double) :: r
    r = double_of_parts(widened(parts_of_s(x)))
  end function cdbl_s

  function cdbl_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_double) :: r
    r = x
  end function cdbl_d

  integer function cint_s(x) result(i)
    type(basic_single), intent(in) :: x
    i = cint_parts(parts_of_s(x), single_bits)
  end function cint_s

  integer function cint_d(x) result(i)
    type(basic_double), intent(in) :: x
    i = cint_parts(parts_of_d(x), double_bits)
  end function cint_d

  ! The value as an IEEE double (for what is not done in the interpreter's format, such as
  ! a subscript or a column).
  real(dp) function real_of_s(x) result(r)
    type(basic_single), intent(in) :: x
    r = real_of_parts(parts_of_s(x), single_bits)
  end function real_of_s

  real(dp) function real_of_d(x) result(r)
    type(basic_double), intent(in) :: x
    r = real_of_parts(parts_of_d(x), double_bits)
  end function real_of_d

  ! \ and MOD: both operands rounded to integers first (CINT).
  integer function idiv_ss(a, b) result(r)
    type(basic_single), intent(in) :: a, b
    r = integer_quotient(cint_s(a), cint_s(b))
  end function idiv_ss

  integer function idiv_dd(a, b) result(r)
    type(basic_double), intent(in) :: a, b
    r = integer_quotient(cint_d(a), cint_d(b))
  end function idiv_dd

  integer function mod_ss(a, b) result(r)
    type(basic_single), intent(in) :: a, b
    r = integer_remainder(cint_s(a), cint_s(b))
  end function mod_ss

  integer function mod_dd(a, b) result(r)
    type(basic_double), intent(in) :: a, b
    r = integer_remainder(cint_d(a), cint_d(b))
  end function mod_dd

  ! Division by zero says so; the interpreter goes on with the largest single, which no
  ! integer holds: kept in an integer, that is the error "Overflow".
  integer function integer_quotient(a, b) result(r)
    integer, intent(in) :: a, b
    r = 0
    if (b == 0) then
      call bx_warning('Division by zero')
      call bx_error('Overflow')
    else
      r = a/b
    end if
  end function integer_quotient

  ! MOD: the remainder of the division toward zero, except for a negative dividend: by a
  ! positive divisor a remainder of 0 is minus the divisor, by a negative one the divisor's
  ! magnitude is added (-7 MOD 2 is -1, -6 MOD 2 is -2, -9 MOD -4 is 3), as the interpreter
  ! gives them.
  integer function integer_remainder(a, b) result(r)
    integer, intent(in) :: a, b
    r = 0
    if (b == 0) then
      call bx_warning('Division by zero')
      call bx_error('Overflow')
      return
    end if
    r = mod(a, b)
    if (a < 0 .and. b > 0 .and. r == 0) r = -b
    if (a < 0 .and. b < 0) r = r - b
  end function integer_remainder

  ! ---- functions --------------------------------------------------------------------------

  function int_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = single_of_parts(int_parts(parts_of_s(x), single_bits))
  end function int_s

  function int_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_double) :: r
    r = double_of_parts(int_parts(parts_of_d(x), double_bits))
  end function int_d

  function fix_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = single_of_parts(fix_parts(parts_of_s(x), single_bits))
  end function fix_s

  function fix_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_double) :: r
    r = double_of_parts(fix_parts(parts_of_d(x), double_bits))
  end function fix_d

  elemental function abs_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r%bits = iand(x%bits, not(ishft(1_i4, 23)))
  end function abs_s

  elemental function abs_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_double) :: r
    r%bits = iand(x%bits, not(ishft(1_i8, 55)))
  end function abs_d

  elemental integer function sgn_s(x) result(r)
    type(basic_single), intent(in) :: x
    r = compared(parts_of_s(x), parts())
  end function sgn_s

  elemental integer function sgn_d(x) result(r)
    type(basic_double), intent(in) :: x
    r = compared(parts_of_d(x), parts())
  end function sgn_d

  ! The functions of a double take it as a single and give a single. A double beyond the
  ! single's range is "Overflow"; the function is then not taken and gives the largest
  ! single (see overflowed_argument).
  real(dp) function real_of_single_of_d(x) result(r)
    type(basic_double), intent(in) :: x
    r = real_of_parts(narrowed(parts_of_d(x)), single_bits)
  end function real_of_single_of_d

  logical function overflowed_argument(x, r)
    type(basic_double), intent(in) :: x
    type(basic_single), intent(out) :: r
    logical :: overflowed
    type(parts) :: p
    overflowed = .false.
    p = narrowed(parts_of_d(x), overflowed)
    overflowed_argument = overflowed
    if (overflowed) then
      call bx_warning('Overflow')
      r = single_of_parts(largest(0, single_bits))
    end if
  end function overflowed_argument

  function sqr_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = sqr_real(real_of_s(x))
  end function sqr_s

  function sqr_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_single) :: r
    if (overflowed_argument(x, r)) return
    r = sqr_real(real_of_single_of_d(x))
  end function sqr_d

  function sqr_real(x) result(r)
    real(dp), intent(in) :: x
    type(basic_single) :: r
    if (x < 0.0_dp) then
      call bx_error('Illegal function call')
      return
    end if
    r = single_of_parts(parts_of_real(sqrt(x)))
  end function sqr_real

  function log_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = log_real(real_of_s(x))
  end function log_s

  function log_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_single) :: r
    if (overflowed_argument(x, r)) return
    r = log_real(real_of_single_of_d(x))
  end function log_d

  function log_real(x) result(r)
    real(dp), intent(in) :: x
    type(basic_single) :: r
    if (x <= 0.0_dp) then
      call bx_error('Illegal function call')
      return
    end if
    r = single_of_parts(parts_of_real(log(x)))
  end function log_real

  ! EXP beyond the range overflows as arithmetic does.
  function exp_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = exp_real(real_of_s(x))
  end function exp_s

  function exp_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_single) :: r
    if (overflowed_argument(x, r)) return
    r = exp_real(real_of_single_of_d(x))
  end function exp_d

  function exp_real(x) result(r)
    real(dp), intent(in) :: x
    type(basic_single) :: r
    if (x > 700.0_dp) then
      r = single_of_parts(settled(0, 256, 2_i16**(single_bits - 1), single_bits))
    else
      r = single_of_parts(parts_of_real(exp(x)))
    end if
  end function exp_real

  function sin_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = single_of_parts(parts_of_real(sin(angle(real_of_s(x)))))
  end function sin_s

  function sin_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_single) :: r
    if (overflowed_argument(x, r)) return
    r = single_of_parts(parts_of_real(sin(angle(real_of_single_of_d(x)))))
  end function sin_d

  function cos_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = single_of_parts(parts_of_real(cos(angle(real_of_s(x)))))
  end function cos_s

  function cos_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_single) :: r
    if (overflowed_argument(x, r)) return
    r = single_of_parts(parts_of_real(cos(angle(real_of_single_of_d(x)))))
  end function cos_d

  function tan_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = single_of_parts(parts_of_real(tan(angle(real_of_s(x)))))
  end function tan_s

  function tan_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_single) :: r
    if (overflowed_argument(x, r)) return
    r = single_of_parts(parts_of_real(tan(angle(real_of_single_of_d(x)))))
  end function tan_d

  function atn_s(x) result(r)
    type(basic_single), intent(in) :: x
    type(basic_single) :: r
    r = single_of_parts(parts_of_real(atan(real_of_s(x))))
  end function atn_s

  function atn_d(x) result(r)
    type(basic_double), intent(in) :: x
    type(basic_single) :: r
    if (overflowed_argument(x, r)) return
    r = single_of_parts(parts_of_real(atan(real_of_single_of_d(x))))
  end function atn_d

  ! The interpreter takes an angle of 5E16 or more as 0.
  real(dp) function angle(x)
    real(dp), intent(in) :: x
    angle = merge(0.0_dp, x, abs(x) >= 5.0e16_dp)
  end function angle

  ! RND from the generator's value, a multiple of 2**-24 below 1: exact in a single.
  function bx_rnd(x) result(r)
    real, intent(in) :: x
    type(basic_single) :: r
    r = single_of_parts(parts_of_real_exact(real(x, dp)))
  end function bx_rnd

  function parts_of_real_exact(x) result(p)
    real(dp), intent(in) :: x
    type(parts) :: p
    if (x == 0.0_dp) return
    p%sign = merge(1, 0, x < 0.0_dp)
    p%exponent = exponent(x) + 128
    p%mantissa = int(scale(fraction(abs(x)), single_bits), i16)
  end function parts_of_real_exact

  ! ---- reading decimal numbers ------------------------------------------------------------

  ! The interpreter reads a number as the whole number of all its digits (zeros after the
  ! point too), cut to the mantissa's bits; that is the number when there is no power of ten.
  ! Otherwise it takes the power one factor at a time: times 10, or times 0.1 cut to
  ! `tenth_bits` bits, each product cut to `work_bits` bits, and rounds the result to the
  ! nearest, a tie to even. Digits that are all zeros with a power above 1 are read as the
  ! smallest number below the range, 2**-129, times the power, whatever the sign; beyond the
  ! range it is "Overflow".
  function parts_of_decimal(d, bits) result(p)
    type(bf_decimal), intent(in) :: d
    integer, intent(in) :: bits
    type(parts) :: p
    type(bf_wide) :: acc
    integer :: i, tenth_bits, work_bits, exponent, sign
    if (bits == single_bits) then
      tenth_bits = 32
      work_bits = 40
    else
      tenth_bits = 64
      work_bits = 68
    end if
    exponent = d%exponent - d%trailing_zeros
    sign = merge(1, 0, d%negative)
    acc = whole_number(d%digits//repeat('0', merge(d%trailing_zeros, 0, len(d%digits) > 0)), bits)
    if (acc%mantissa == 0) then
      if (exponent <= 0) return
      acc = bf_wide(1, -129)
      sign = 0
    else if (exponent == 0) then
      p = wide_rounded(acc, bits, sign)
      return
    end if
    do i = 1, abs(exponent)
      if (exponent > 0) then
        acc = bf_wide_cut(wide_times_int(acc, 10), work_bits)
      else
        acc = wide_times_tenth(acc, tenth_bits)
        if (bits == single_bits) then
          acc = wide_round_half_up(acc, 32)
        else
          acc = bf_wide_cut(acc, work_bits)
        end if
      end if
      if (acc%exponent > 400 .or. acc%exponent < -400) exit
    end do
    p = wide_rounded(acc, bits, sign)
  end function parts_of_decimal

  ! w rounded to its top `count` bits, up from half.
  function wide_round_half_up(w, count) result(r)
    type(bf_wide), intent(in) :: w
    integer, intent(in) :: count
    type(bf_wide) :: r
    integer :: n
    r = bf_wide_cut(w, count)
    n = bf_bit_length(w%mantissa)
    if (n > count) then
      if (btest(w%mantissa, n - count - 1)) r%mantissa = r%mantissa + 1
    end if
  end function wide_round_half_up

  ! The whole number of a string of decimal digits, cut to its top `bits` bits: gathered
  ! exactly in 32-bit limbs (the lowest first), however many digits there are.
  function whole_number(digits, bits) result(w)
    character(*), intent(in) :: digits
    integer, intent(in) :: bits
    type(bf_wide) :: w
    integer(i8) :: limbs(len(digits)/9 + 2), carry
    integer :: count, i, k, length, shift
    integer(i16) :: top
    count = 0
    do i = 1, len(digits)
      carry = iachar(digits(i:i)) - iachar('0')
      do k = 1, count
        carry = limbs(k)*10 + carry
        limbs(k) = iand(carry, 4294967295_i8)
        carry = ishft(carry, -32)
      end do
      if (carry > 0) then
        count = count + 1
        limbs(count) = carry
      end if
    end do
    if (count == 0) return
    ! The top three limbs hold more than the 56 bits kept.
    top = 0
    do k = count, max(1, count - 2), -1
      top = ior(ishft(top, 32), int(limbs(k), i16))
    end do
    length = bf_bit_length(top)
    shift = 32*max(0, count - 3)
    w = bf_wide(top, shift)
    if (length > bits) w = bf_wide(ishft(top, bits - length), shift + length - bits)
  end function whole_number

  function wide_times_int(a, k) result(r)
    type(bf_wide), intent(in) :: a
    integer, intent(in) :: k
    type(bf_wide) :: r
    r = bf_wide_cut(bf_wide(a%mantissa*k, a%exponent), 120)
  end function wide_times_int

  ! a times 0.1 cut to `tenth_bits` bits: the product of the mantissas, formed in two halves
  ! so that it does not leave 127 bits, keeping its top part.
  function wide_times_tenth(a, tenth_bits) result(r)
    type(bf_wide), intent(in) :: a
    integer, intent(in) :: tenth_bits
    type(bf_wide) :: r
    integer(i16) :: tenth, low, high, low_part, high_part
    integer :: n
    ! 0.1 = tenth * 2**-(tenth_bits + 3), tenth of tenth_bits bits, cut.
    tenth = (ishft(1_i16, tenth_bits + 3))/10_i16
    n = bf_bit_length(a%mantissa)
    if (n + tenth_bits < 126) then
      r = bf_wide(a%mantissa*tenth, a%exponent - (tenth_bits + 3))
      return
    end if
    ! Split a's mantissa in two so each half times the tenth stays below 127 bits; what the
    ! low half loses lies far below the bits kept.
    high = ishft(a%mantissa, -(n/2))
    low = a%mantissa - ishft(high, n/2)
    high_part = high*tenth
    low_part = ishft(low*tenth, -(n/2))
    r = bf_wide(high_part + low_part, a%exponent + n/2 - (tenth_bits + 3))
  end function wide_times_tenth


  ! a rounded to `bits` bits, to the nearest, a tie to even; the parts of the result.
  function wide_rounded(a, bits, sign) result(p)
    type(bf_wide), intent(in) :: a
    integer, intent(in) :: bits, sign
    type(parts) :: p
    integer(i16) :: m, below, half
    integer :: n, e
    if (a%mantissa == 0) return
    n = bf_bit_length(a%mantissa)
    m = ishft(a%mantissa, bits - n)
    if (n > bits) then
      half = ishft(1_i16, n - bits - 1)
      below = a%mantissa - ishft(m, n - bits)
      if (below > half .or. (below == half .and. btest(m, 0))) m = m + 1
    end if
    e = a%exponent + n + 128
    if (e <= 0) return
    p = settled(sign, e, m, bits)
  end function wide_rounded

  ! VAL, a DATA item or an INPUT answer read as the interpreter reads it; `double` tells
  ! which type the number is, by its digits or its exponent letter or suffix. The value is
  ! given as a double (a single's value exactly).
  subroutine bx_read(text, x, double, used, found)
    character(*), intent(in) :: text
    type(basic_double), intent(out) :: x
    logical, intent(out) :: double
    integer, intent(out), optional :: used
    logical, intent(out), optional :: found
    type(bf_decimal) :: d
    integer :: p
    p = 1
    do while (p <= len(text))
      if (text(p:p) /= ' ') exit
      p = p + 1
    end do
    call bf_scan_decimal(text, p, d)
    double = d%double
    if (double) then
      x = double_of_parts(parts_of_decimal(d, double_bits))
    else
      x = double_of_parts(widened(parts_of_decimal(d, single_bits)))
    end if
    if (present(used)) used = d%used
    if (present(found)) found = d%found
  end subroutine bx_read

  ! A literal of the program as the interpreter reads it, as a single or as a double.
  function bx_single_of_text(text) result(x)
    character(*), intent(in) :: text
    type(basic_single) :: x
    type(bf_decimal) :: d
    call bf_scan_decimal(text, 1, d)
    x = single_of_parts(parts_of_decimal(d, single_bits))
  end function bx_single_of_text

  function bx_double_of_text(text) result(x)
    character(*), intent(in) :: text
    type(basic_double) :: x
    type(bf_decimal) :: d
    call bf_scan_decimal(text, 1, d)
    x = double_of_parts(parts_of_decimal(d, double_bits))
  end function bx_double_of_text

  ! ---- showing numbers -----------------------------------------------------------------

  ! |p| as a binary number for the digit rules of basic_format.
  elemental function magnitude(p, bits) result(w)
    type(parts), intent(in) :: p
    integer, intent(in) :: bits
    type(bf_wide) :: w
    if (p%exponent == 0) return
    w = bf_wide(p%mantissa, p%exponent - 128 - bits)
  end function magnitude

  ! STR$ of a single or a double: a blank or "-", then the number.
  function bx_str_s(x) result(text)
    type(basic_single), intent(in) :: x
    character(:), allocatable :: text
    text = shown(parts_of_s(x), single_bits, 7, 'E')
  end function bx_str_s

  function bx_str_d(x) result(text)
    type(basic_double), intent(in) :: x
    character(:), allocatable :: text
    text = shown(parts_of_d(x), double_bits, 16, 'D')
  end function bx_str_d

  function shown(p, bits, precision, letter) result(text)
    type(parts), intent(in) :: p
    integer, intent(in) :: bits, precision
    character(1), intent(in) :: letter
    character(:), allocatable :: text
    character(:), allocatable :: digits
    integer :: e
    if (p%exponent == 0) then
      text = ' 0'
      return
    end if
    call bf_exact_digits(magnitude(p, bits), bits, precision, digits, e)
    text = merge('-', ' ', p%sign == 1)//bf_shown_number(digits, e, precision, letter)
  end function shown

  ! The next PRINT USING field of u for a single or a double.
  subroutine bx_using_s(u, x, out)
    type(bf_using), intent(inout) :: u
    type(basic_single), intent(in) :: x
    character(:), allocatable, intent(inout) :: out
    type(parts) :: p
    p = parts_of_s(x)
    call bf_using_exact(u, p%sign == 1, magnitude(p, single_bits), single_bits, out)
  end subroutine bx_using_s

  subroutine bx_using_d(u, x, out)
    type(bf_using), intent(inout) :: u
    type(basic_double), intent(in) :: x
    character(:), allocatable, intent(inout) :: out
    type(parts) :: p
    p = parts_of_d(x)
    call bf_using_exact(u, p%sign == 1, magnitude(p, double_bits), double_bits, out)
  end subroutine bx_using_d

end module basic_exact
